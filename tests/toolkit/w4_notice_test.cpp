// Message boxes: size and place from the strings, title on the border, one
// key read, the screen under them put back.
#include <string>
#include <vector>

#include "tests/toolkit/w4_fixture.h"

namespace {

using NoticeTest = WindowScreenTest;

struct Line { int row, column; std::string text; };

// Screen cells a UTF-8 text takes: one per code point.
int cells(const std::string& utf8) {
  int n = 0;
  for (unsigned char ch : utf8) n += (ch & 0xC0) != 0x80;
  return n;
}

TEST_F(NoticeTest, BoxIsPlacedFromItsStrings) {
  struct Case {
    const char* name;
    const char* title;
    std::vector<const char*> lines;
    int top, left, bottom, right;
    std::vector<Line> expected;
  };
  const Case cases[] = {
      {"one string becomes the line under an empty title", "Hello", {}, 10, 35, 14, 45,
       {{12, 38, "Hello"}, {10, 36, "═══"}}},  // no title: the border runs on
      {"title centred on the top border", " Help ", {"one", "three"}, 9, 34, 14, 45,
       {{9, 37, " Help "}, {11, 37, "one"}, {12, 37, "three"}}},
      {"the longest line sets the width", "T", {"a line of twenty ch."}, 10, 27, 14, 52,
       {{12, 30, "a line of twenty ch."}, {10, 39, "T"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_start();
    w4reset_all();
    // No key queued: the box stays up while the screen is read.
    if (c.lines.empty())
      EXPECT_THROW(w4notice(c.title), ScriptEnded);
    else if (c.lines.size() == 1)
      EXPECT_THROW(w4notice(c.title, {c.lines[0]}), ScriptEnded);
    else
      EXPECT_THROW(w4notice(c.title, {c.lines[0], c.lines[1]}), ScriptEnded);
    EXPECT_EQ(screen_char(c.top, c.left), 0xC9) << screen_dump();
    EXPECT_EQ(screen_char(c.bottom, c.right), 0xBC);
    EXPECT_EQ(screen_attr(c.top, c.left), 7);
    EXPECT_EQ(screen_attr(c.top + 1, c.left + 1), 30);
    for (const Line& l : c.expected)
      EXPECT_EQ(screen_text(l.row, l.column, cells(l.text)), l.text) << l.row << "," << l.column;
  }
}

TEST_F(NoticeTest, TitleIsBrightWhiteAndTheCursorParked) {
  EXPECT_THROW(w4notice(" Message ", {"To display a record"}), ScriptEnded);
  const int n = 2, w = 19;
  const int top = (25 - n - 3) / 2, left = (80 - w - 5) / 2;
  const int title_column = left + (w + 6 - 9) / 2;
  EXPECT_EQ(screen_text(top, title_column, 9), " Message ");
  EXPECT_EQ(run_attr(top, title_column, 9), 15);
  EXPECT_EQ(screen_text(top + 2, left + 3, 19), "To display a record");
  const int r = video_cursor_row(), c = video_cursor_column();
  EXPECT_FALSE(r >= 0 && r < 25 && c >= 0 && c < 80) << r << "," << c;
}

TEST_F(NoticeTest, ReturnsTheKeyAndPutsTheScreenBack) {
  paint_pattern();
  const int form = w4box_new(3, 3, 8, 30);
  const auto before = snapshot();
  script_keys({'n'});
  EXPECT_EQ(w4notice(" Illegal Date: ", {"31/02/93"}), 'n');
  EXPECT_TRUE(same(snapshot(), before)) << screen_dump();
  EXPECT_EQ(w4make_current(-1), form);
  EXPECT_EQ(script_keys_left(), 0);
}

TEST_F(NoticeTest, LineWiderThanTheScreenIsShownCut) {
  // n = 2, w = 80: T = (25 - 2 - 3) / 2 = 10, L = (80 - 80 - 5) / 2 = -2, so
  // the box runs from column -2 to 83 and the line starts at column 1.
  std::string line;
  for (int i = 0; i < 80; ++i) line += static_cast<char>('a' + i % 26);
  script_keys({'k'});
  EXPECT_EQ(w4notice(" Note ", {line.c_str()}), 'k') << "the box is shown and a key read";
  EXPECT_THROW(w4notice(" Note ", {line.c_str()}), ScriptEnded);
  EXPECT_EQ(screen_text(12, 1, 79), line.substr(0, 79)) << screen_dump();
  EXPECT_EQ(screen_text(10, 38, 6), " Note ");  // (86 - 6) / 2 = 40 from column -2
  EXPECT_EQ(screen_char(10, 0), 0xCD) << "the corners lie off the screen";
  EXPECT_EQ(screen_char(14, 79), 0xCD);
}

TEST_F(NoticeTest, NullLineEndsTheList) {
  EXPECT_THROW(w4notice(" T ", {"first", nullptr, "never"}), ScriptEnded);
  // Two strings: the box is (10, 35) to (14, 45) and has one line.
  EXPECT_EQ(screen_char(10, 35), 0xC9) << screen_dump();
  EXPECT_EQ(screen_char(14, 45), 0xBC);
  EXPECT_EQ(screen_text(12, 38, 5), "first");
}

TEST_F(NoticeTest, NullTitleShowsNothing) {
  script_keys({'x'});
  EXPECT_EQ(w4notice(nullptr, {"line"}), -1);
  EXPECT_EQ(script_keys_left(), 1);
  EXPECT_EQ(screen_row(10), std::string(80, ' '));
}

}  // namespace
