// Handle 1 on a console: bytes at the cursor in video memory, as DOS writes them.
#include <gtest/gtest.h>

#include "platform/dos_handles.h"
#include "platform/scripted_console.h"
#include "platform/video.h"

namespace {

void write(const std::string& s) { dos_write(kHandleStdout, s.data(), static_cast<int>(s.size())); }

TEST(ConsoleOutput, ControlCharactersActAsDosDoes) {
  struct Case {
    const char* what;
    std::string bytes;
    // An empty row1 means the second row is not checked.
    std::string row0, row1;
    // Where the cursor rests after the last byte. For "abc\rX\nY", CR goes back to column 0, X
    // covers the a, LF drops to row 1 but stays in column 1, Y lands there and the cursor ends at
    // row 1, column 2.
    int cursor_row, cursor_column;
  } cases[] = {
      {"CR returns, LF goes straight down", "abc\rX\nY", "Xbc", " Y", 1, 2},
      {"BS moves back without rubbing out", "abc\b\bZ", "aZc", "", 0, 2},
      {"BS stops at the left edge", "\b\bq", "q", "", 0, 1},
      {"TAB to the next multiple of 8", "ab\tc\t\td", "ab      c               d", "", 0, 25},
      {"BEL shows nothing", "a\ab", "ab", "", 0, 2},
      {"other control bytes show their glyphs", "\x01\x1b\x7f", "☺←⌂", "", 0, 3},
  };
  for (const auto& c : cases) {
    script_start();
    write(c.bytes);
    // row0.size() counts UTF-8 bytes, not cells: the three glyphs of the last case take 9 bytes,
    // so 9 cells are read and the text is cut back to its first 9 bytes.
    EXPECT_EQ(screen_text(0, 0, static_cast<int>(c.row0.size())).substr(0, c.row0.size()), c.row0) << c.what;
    if (!c.row1.empty()) {
      EXPECT_EQ(screen_text(1, 0, static_cast<int>(c.row1.size())), c.row1) << c.what;
    }
    EXPECT_EQ(video_cursor_row(), c.cursor_row) << c.what;
    EXPECT_EQ(video_cursor_column(), c.cursor_column) << c.what;
  }
}

TEST(ConsoleOutput, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  script_start();
  video_set_cursor(0, 78);
  write("xyz");
  EXPECT_EQ(screen_text(0, 78, 2), "xy");
  EXPECT_EQ(screen_text(1, 0, 1), "z");

  script_start();
  // Marks each row with its own letter, A to Y, so that a scroll by one line shows as B in row 0.
  for (int r = 0; r < kScreenRows; ++r) video_put(r, 0, static_cast<uint8_t>('A' + r), 7);
  video_fill(24, 0, 24, 79, ' ', 0x1E);
  video_put(24, 0, 'Y', 0x1E);
  video_set_cursor(24, 5);
  write("end\r\nnext");
  EXPECT_EQ(screen_text(0, 0, 1), "B");
  EXPECT_EQ(screen_text(22, 0, 1), "X");
  EXPECT_EQ(screen_text(23, 0, 8), "Y    end");
  EXPECT_EQ(screen_text(24, 0, 5), "next ");
  EXPECT_EQ(screen_attr(24, 70), 0x1E) << "the new line takes the attribute under the cursor";
  EXPECT_EQ(video_cursor_row(), 24);
  EXPECT_EQ(video_cursor_column(), 4);
}

TEST(ConsoleOutput, AParkedCursorWritesFromTheNearestCell) {
  script_start();
  // Column -1 is off the screen; the nearest cell is column 0.
  video_set_cursor(24, -1);
  write("hi");
  EXPECT_EQ(screen_text(24, 0, 2), "hi");
}

}  // namespace
