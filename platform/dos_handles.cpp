// DOS handles 1 and 4.
#include "platform/dos_handles.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/console.h"
#include "platform/console_output.h"
#include "platform/key_sources.h"
#include "platform/printer_spool.h"
#include "platform/unique_fd.h"
#include "platform/video.h"

namespace {

// Bytes held back for a file descriptor or the printer spool, so that a
// report of a million lines costs a write per MiB rather than one per
// piece of text. Everything held is written whenever the program waits for
// a key, when the printer is closed, and at exit.
class HeldBytes {
 public:
  explicit HeldBytes(bool (*sink)(const char*, int)) : sink_(sink) {}
  bool add(const char* bytes, int count) {
    const auto n = static_cast<size_t>(count);
    if (size_ + n > held_.size() && !write_out()) return false;
    if (n >= held_.size()) return sink_(bytes, count);
    std::memcpy(held_.data() + size_, bytes, n);
    size_ += n;
    return true;
  }
  // A line end and the bytes after it, held together when there is room.
  bool add_line(const char* bytes, int count) {
    const auto n = static_cast<size_t>(count);
    if (size_ + 2 + n > held_.size()) return add("\r\n", 2) && add(bytes, count);
    held_[size_] = '\r';
    held_[size_ + 1] = '\n';
    std::memcpy(held_.data() + size_ + 2, bytes, n);
    size_ += 2 + n;
    return true;
  }
  bool write_out() {
    if (size_ == 0) return true;
    const bool ok = sink_(held_.data(), static_cast<int>(size_));
    size_ = 0;
    return ok;
  }

 private:
  bool (*sink_)(const char*, int);
  // Large writes let the system put the bytes in the page cache in large
  // pieces: a MiB costs it markedly less than sixteen writes of 64 KiB.
  std::array<char, 1024 * 1024> held_;
  size_t size_ = 0;
};

bool to_stdout(const char* bytes, int count) {
  return write_all(1, bytes, static_cast<size_t>(count));
}

HeldBytes& stdout_held() {
  static HeldBytes held(to_stdout);
  return held;
}

HeldBytes& printer_held() {
  static HeldBytes held(printer_write);
  return held;
}

// The spool is opened by a write of its own, so that a spool that cannot be
// opened is reported by the write that meets it.
bool& printer_open() {
  static bool open = false;
  return open;
}

// A write to handle 4 failed since the printer was last closed.
bool& printer_failed() {
  static bool failed = false;
  return failed;
}

bool note_printer(bool written) {
  if (!written) printer_failed() = true;
  return written;
}

void flush_at_exit() { dos_flush(); }

// Registered after both holders exist, so that it runs before they go.
void write_out_at_exit() {
  static const bool registered = [] {
    stdout_held();
    printer_held();
    return std::atexit(flush_at_exit) == 0;
  }();
  (void)registered;
}

}  // namespace

void dos_flush() {
  stdout_held().write_out();
  note_printer(printer_held().write_out());
}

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
      if (console_stdout_redirected()) {
        write_out_at_exit();
        return stdout_held().add(bytes, count) ? count : -1;
      }
      console_output_write(bytes, count);
      return count;
    case kHandlePrinter:
      write_out_at_exit();
      if (!printer_open()) {
        printer_open() = note_printer(printer_write(bytes, count));
        return printer_open() ? count : -1;
      }
      return note_printer(printer_held().add(bytes, count)) ? count : -1;
    default:
      return -1;
  }
}

int dos_write_line(int handle, const char* bytes, int count) {
  if (count < 0 || (bytes == nullptr && count > 0)) return -1;
  // Redirected standard output, the long listings' way: held at once.
  if (handle == kHandleStdout && console_mode() != ConsoleMode::none &&
      console_mode() != ConsoleMode::scripted && console_stdout_redirected()) {
    write_out_at_exit();
    return stdout_held().add_line(bytes, count) ? count + 2 : -1;
  }
  if (dos_write(handle, "\r\n", 2) < 0) return -1;
  const int written = dos_write(handle, bytes, count);
  return written < 0 ? -1 : written + 2;
}

void dos_clear_console() {
  if (console_mode() == ConsoleMode::none) console_start();
  stdout_held().write_out();
  if (console_mode() != ConsoleMode::scripted && console_stdout_redirected()) return;
  video_fill(0, 0, kScreenRows - 1, kScreenCols - 1, ' ', 7);
  video_set_cursor(0, 0);
}

bool dos_close_printer() {
  note_printer(printer_held().write_out());
  printer_close();
  printer_open() = false;
  return !std::exchange(printer_failed(), false);
}

const char* dos_printer_error() { return printer_error(); }
