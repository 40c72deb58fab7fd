// The full-screen engine error window: its texts while it waits for a key,
// and the screen as it was once a key is pressed.
#include <string>

#include "engine/e4error.h"
#include "tests/toolkit/w4_fixture.h"
#include "toolkit/n4.h"

namespace {

// The error hook is shared by the whole process, so the fixture saves the one it finds and puts it
// back, leaving later tests unaffected.
class ErrorWindowTest : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
    // Setting a null hook is how the old one is obtained; the install that follows then puts the
    // window in its place.
    previous_ = e4set_error_hook(nullptr);
    w4install_error_window();
  }
  void TearDown() override {
    e4set_error_hook(previous_);
    WindowScreenTest::TearDown();
  }
  static bool row_has(int row, const std::string& text) {
    return screen_row(row).find(text) != std::string::npos;
  }
  e4error_hook previous_ = nullptr;
};

TEST_F(ErrorWindowTest, ShowsNumberTextDetailAndWaitsForAKey) {
  struct Case { const char* name; E4 error; const char* detail; std::string number, text; };
  const Case cases[] = {
      {"window error from the menus", E4::window, "(n4calc)", "700", "Illegal Window Reference Number"},
      {"file error naming the file", E4::open, "PLAXON3.DBF", "70", "Opening File"},
      {"no detail", E4::lock, "", "100", "File in use by another program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_start();
    // No key is queued, so the window's read throws ScriptEnded. That leaves the window on the
    // screen for the checks below.
    EXPECT_THROW(e4report(c.error, c.detail), ScriptEnded) << "it waits for a key";
    EXPECT_TRUE(row_has(8, "Error Number:  " + c.number)) << screen_dump();
    EXPECT_TRUE(row_has(10, c.text));
    if (c.detail[0] != '\0')
      EXPECT_TRUE(row_has(11, c.detail));
    else
      EXPECT_EQ(screen_text(11, 1, 78), std::string(78, ' '));
    EXPECT_TRUE(row_has(14, "Press a key ..."));
    // The corners of the double border sit in the first and last cells of the screen: the window
    // covers all 25 rows and 80 columns.
    EXPECT_EQ(screen_char(0, 0), 0xC9);
    EXPECT_EQ(screen_char(24, 79), 0xBC);
    const int r = video_cursor_row();
    EXPECT_FALSE(r >= 0 && r < kScreenRows) << "the cursor is out of sight";
  }
}

TEST_F(ErrorWindowTest, KeyPutsTheScreenAndCursorBack) {
  // A pattern and an unusual cursor place, so that merely clearing the screen could not pass for
  // restoring it.
  paint_pattern();
  video_set_cursor(7, 9);
  const auto before = snapshot();
  script_keys({'x', 'y'});
  EXPECT_EQ(e4report(E4::read, "NAMES2.DBF"), -80);
  EXPECT_TRUE(same(snapshot(), before)) << screen_dump();
  EXPECT_EQ(video_cursor_row(), 7);
  EXPECT_EQ(video_cursor_column(), 9);
  EXPECT_EQ(script_keys_left(), 1) << "exactly one key is read";
}

TEST_F(ErrorWindowTest, MenuErrorsGoThroughIt) {
  script_keys({13});
  // No window 55 exists here. The queued 13 (Enter) dismisses the error window, and the result is
  // the error number negated.
  EXPECT_EQ(n4calc(55, 0, 0), -700);
  EXPECT_EQ(script_keys_left(), 0);
  EXPECT_EQ(screen_row(8), std::string(80, ' ')) << "nothing of the window is left";
}

}  // namespace
