// DOS handles 1 and 4.
#include "platform/dos_handles.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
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
//
// A full MiB is written by a thread of its own while the next one fills, so
// that the system's time putting the bytes in the page cache is not the
// report's: at most one such write runs, and every other write waits for it
// first, so the bytes go out in order. A failed write is told by the next
// call that waits for it.
class HeldBytes {
 public:
  explicit HeldBytes(bool (*sink)(const char*, int)) : sink_(sink) {}
  ~HeldBytes() { finish_writing(); }
  bool add(const char* bytes, int count) {
    const auto n = static_cast<size_t>(count);
    if (size_ + n > kHeld && !hand_on()) return false;
    if (n >= kHeld) return finish_writing() && sink_(bytes, count);
    std::memcpy(held_.get() + size_, bytes, n);
    size_ += n;
    return true;
  }
  // A line end and the bytes after it, held together when there is room.
  bool add_line(const char* bytes, int count) {
    const auto n = static_cast<size_t>(count);
    if (size_ + 2 + n > kHeld) return add("\r\n", 2) && add(bytes, count);
    held_[size_] = '\r';
    held_[size_ + 1] = '\n';
    std::memcpy(held_.get() + size_ + 2, bytes, n);
    size_ += 2 + n;
    return true;
  }
  // Everything held written, here and now.
  bool write_out() {
    bool ok = finish_writing();
    if (size_ == 0) return ok;
    ok = sink_(held_.get(), static_cast<int>(size_)) && ok;
    size_ = 0;
    return ok;
  }

 private:
  // Large writes let the system put the bytes in the page cache in large
  // pieces: a MiB costs it markedly less than sixteen writes of 64 KiB.
  static constexpr size_t kHeld = 1024 * 1024;

  // The bytes held go to a thread to write, and holding starts afresh in
  // the other buffer.
  bool hand_on() {
    const bool ok = finish_writing();
    if (size_ == 0) return ok;
    held_.swap(writing_);
    const int count = static_cast<int>(size_);
    size_ = 0;
    writer_ = std::thread([this, count] { written_ = sink_(writing_.get(), count); });
    return ok;
  }
  // Waits for the write under way, if any: false when it failed.
  bool finish_writing() {
    if (!writer_.joinable()) return true;
    writer_.join();
    return written_;
  }

  bool (*sink_)(const char*, int);
  // Not filled ahead: a buffer takes memory only as far as it is used.
  std::unique_ptr<char[]> held_ = std::make_unique_for_overwrite<char[]>(kHeld);
  std::unique_ptr<char[]> writing_ = std::make_unique_for_overwrite<char[]>(kHeld);
  size_t size_ = 0;
  std::thread writer_;
  bool written_ = true;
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
