#include "platform/console_output.h"

#include <algorithm>

#include "platform/terminal.h"
#include "platform/video.h"

namespace {

constexpr int kTabStop = 8;

struct Teletype {
  int row;
  int column;

  void line_feed() {
    if (row < kScreenRows - 1) {
      ++row;
      return;
    }
    // The new bottom line takes the attribute under the cursor, as the BIOS does.
    video_scroll_up(video_cell(row, column).attr);
  }

  void put(uint8_t ch) {
    video_put(row, column, ch, video_cell(row, column).attr);
    if (++column == kScreenCols) {
      column = 0;
      line_feed();
    }
  }
};

}  // namespace

void console_output_write(const char* bytes, int count) {
  // A hidden cursor (parked off the screen) writes from the nearest cell.
  Teletype tty{std::clamp(video_cursor_row(), 0, kScreenRows - 1),
               std::clamp(video_cursor_column(), 0, kScreenCols - 1)};
  for (int i = 0; i < count; ++i) {
    const auto ch = static_cast<uint8_t>(bytes[i]);
    switch (ch) {
      case '\r':
        tty.column = 0;
        break;
      case '\n':
        tty.line_feed();
        break;
      case '\b':
        if (tty.column > 0) --tty.column;
        break;
      case '\a':
        terminal_bell();  // nothing to show; the terminal beeps if there is one
        break;
      case '\t':
        do tty.put(' ');
        while (tty.column % kTabStop != 0);
        break;
      default:
        tty.put(ch);
    }
  }
  video_set_cursor(tty.row, tty.column);
}
