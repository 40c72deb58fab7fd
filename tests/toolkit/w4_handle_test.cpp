// Windows bound to a DOS handle: row and column writes become line ends,
// blanks and form feeds on the stream.
#include <functional>
#include <string>

#include "platform/dos_handles.h"
#include "tests/toolkit/w4_fixture.h"

namespace {

using HandleWindowTest = WindowScreenTest;

// The window starts at (0, 0) without a border, so its rows and columns are also the lines and
// columns of the stream. A column past the width is first turned into rows: column 23 in a window
// 10 wide becomes two rows down at column 3, hence two line ends and three blanks.
TEST_F(HandleWindowTest, WritesBecomeLineEndsBlanksAndFormFeeds) {
  struct Case {
    const char* name;
    int width;
    std::function<void()> writes;
    std::string stream;
  };
  const Case cases[] = {
      {"rows and columns ahead", 80, [] { w4text_at(0, 0, "ab"); w4text_at(2, 4, "cd"); },
       "ab\r\n\r\n    cd"},
      {"an earlier row starts a new page", 80,
       [] { w4text_at(3, 0, "x"); w4text_at(1, 2, "y"); }, "\r\n\r\n\r\nx\f\r\n  y"},
      {"an earlier column of the same row too", 80,
       [] { w4text_at(0, 5, "a"); w4text_at(0, 2, "b"); }, "     a\f  b"},
      {"appending at the position after the last write", 80,
       [] { w4text_at(1, 1, "Net"); w4text_at(w4row_now(), w4col_now(), "=5"); }, "\r\n Net=5"},
      {"a form feed goes back to the top", 80,
       [] { w4text_at(2, 0, "a"); w4form_feed(); w4text_at(0, 0, "b"); }, "\r\n\r\na\fb"},
      {"text longer than the width goes on at the next row", 10,
       [] { w4text_at(0, 0, "abcdefghijKL"); }, "abcdefghij\r\nKL"},
      {"a row that fills the width still ends before the next", 10,
       [] { w4text_at(0, 0, "abcdefghij"); w4text_at(1, 0, "x"); }, "abcdefghij\r\nx"},
      {"a column past the width moves down", 10, [] { w4text_at(0, 23, "z"); },
       "\r\n\r\n   z"},
      {"moving the position alone writes nothing", 80,
       [] { w4chars_at(5, 0, "", 0); w4text_at(2, 0, "q"); }, "\r\n\r\nq"},
      {"blanks beyond 80 columns", 200, [] { w4text_at(0, 100, "w"); },
       std::string(100, ' ') + "w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting the script and the pools again gives each case an empty stream and a position at
    // the top; otherwise the text of the case before would be part of the comparison.
    script_start();
    w4reset_all();
    w4box_new(0, 0, 24, c.width - 1);
    EXPECT_EQ(w4output_handle(kHandleStdout), -1);
    c.writes();
    EXPECT_EQ(script_stdout(), c.stream);
  }
}

// A border is set and the window is shown, yet its corner cell on the screen stays blank. The
// window remains the current one, and neither the border nor the take-down sends anything to the
// stream.
TEST_F(HandleWindowTest, ShowAndTakeDownDrawNothing) {
  const int w = w4box_new(2, 2, 10, 40);
  w4edge_chars(kDoubleBorder, 7);
  w4output_handle(kHandleStdout);
  w4show(w);
  EXPECT_EQ(screen_char(2, 2), ' ');
  EXPECT_EQ(w4make_current(-1), w);
  w4take_down(w);
  EXPECT_EQ(script_stdout(), "");
}

}  // namespace
