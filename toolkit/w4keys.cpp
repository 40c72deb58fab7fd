// The cursor, the keyboard, the message line and leaving the program.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/d4.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "toolkit/w4.h"
#include "toolkit/window_pool.h"

using namespace toolkit;

namespace {
constexpr int kMessageRow = 24;
constexpr int kMonochromeMode = 7;
}  // namespace

int w4cursor_at(int row, int column) {
  const int window = window_resolve(-1);
  int top = 0, left = 0;
  if (window >= 0) {
    top = window_at(window).top;
    left = window_at(window).left;
  }
  if (row == -1 && column == -1) {
    // Parked: relative row 24, column -1, which lies off the screen for every
    // window but one at the top edge; there the cursor goes below the screen.
    row = top + 24;
    column = left - 1;
    if (row < kScreenRows && column >= 0) row = kScreenRows;
    video_set_cursor(row, column);
    return 0;
  }
  video_set_cursor(top + row, left + column);
  return 0;
}

int w4cursor_shape(int start, int end) {
  if (video_mode() == kMonochromeMode) {
    start = start * 12 / 7;
    end = end * 12 / 7;
  }
  video_set_cursor_shape(start, end);
  return 0;
}

int w4read_keystroke() {
  d4flush_all();  // everything is on disk whenever the program waits for the user
  return kbd_read();
}

int w4message_line(const char* text, int attribute) {
  WindowState& s = window_state();
  const int columns = video_columns();
  std::string line = text == nullptr ? std::string{} : std::string{text};
  if (static_cast<int>(line.size()) > columns) line.resize(static_cast<size_t>(columns));
  const int length = static_cast<int>(line.size());
  if (s.message_length > length) line.append(static_cast<size_t>(s.message_length - length), ' ');
  video_write(kMessageRow, 0, line.data(), static_cast<int>(line.size()),
              static_cast<uint8_t>(attribute));
  s.message_length = length;
  return 0;
}

void w4leave_program(int code) {
  const int full = window_full_screen();
  if (full >= 0) window_state().current = full;
  w4cursor_at(23, 0);
  console_refresh();
  std::exit(code);
}
