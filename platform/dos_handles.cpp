// DOS handles 1 and 4.
#include "platform/dos_handles.h"

#include "platform/console.h"
#include "platform/console_output.h"
#include "platform/key_sources.h"
#include "platform/printer_spool.h"
#include "platform/unique_fd.h"
#include "platform/video.h"

int dos_write(int handle, const char* bytes, int count) {
  if (count < 0 || (bytes == nullptr && count > 0)) return -1;
  if (count == 0) return 0;
  switch (handle) {
    case kHandleStdout:
      if (console_mode() == ConsoleMode::none) console_start();
      if (console_mode() == ConsoleMode::scripted) {
        script_capture_stdout(bytes, count);
        console_output_write(bytes, count);
        return count;
      }
      if (console_stdout_redirected())
        return write_all(1, bytes, static_cast<size_t>(count)) ? count : -1;
      console_output_write(bytes, count);
      return count;
    case kHandlePrinter:
      return printer_write(bytes, count) ? count : -1;
    default:
      return -1;
  }
}

void dos_clear_console() {
  if (console_mode() == ConsoleMode::none) console_start();
  if (console_mode() != ConsoleMode::scripted && console_stdout_redirected()) return;
  video_fill(0, 0, kScreenRows - 1, kScreenCols - 1, ' ', 7);
  video_set_cursor(0, 0);
}

void dos_close_printer() { printer_close(); }

const char* dos_printer_error() { return printer_error(); }
