// Windows on the screen: definition, frames, writing and wrapping, showing and
// taking down with image and under buffers, disposing, the cursor, the
// message line and wiping.
#include <string>
#include <vector>

#include "tests/toolkit/w4_fixture.h"
#include "toolkit/n4.h"
#include "toolkit/item_pool.h"
#include "toolkit/window_pool.h"

namespace {

using WindowTest = WindowScreenTest;

// The letters repeat after 26, so a piece of the text shows which offset it came from: offset 10
// is "K" and offset 90 is "M". A run put in the wrong place therefore fails to match.
std::string pattern(int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

TEST_F(WindowTest, ShowDrawsBorderTitleAndClearedInside) {
  const int w = w4box_new(2, 10, 6, 30);
  // Border and heading are only recorded at this point, since the window is not shown yet; w4show
  // draws them together with the cleared inside.
  w4edge_chars(kDoubleBorder, 7);
  w4heading(0, -1, " Hi ", 15);
  EXPECT_EQ(screen_char(2, 10), ' ') << "not shown before w4show";
  w4show(w);

  struct Cell { int row, column; uint8_t ch, attr; };
  const Cell cells[] = {
      {2, 10, 0xC9, 7}, {2, 30, 0xBB, 7}, {6, 10, 0xC8, 7}, {6, 30, 0xBC, 7},
      {2, 11, 0xCD, 7}, {6, 29, 0xCD, 7}, {3, 10, 0xBA, 7}, {5, 30, 0xBA, 7},
      {3, 11, ' ', 30}, {5, 29, ' ', 30},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(testing::Message() << "cell " << c.row << "," << c.column);
    EXPECT_EQ(screen_char(c.row, c.column), c.ch);
    EXPECT_EQ(screen_attr(c.row, c.column), c.attr);
  }
  // Centred on the 21-column outer width: (21 - 4) / 2 = 8.
  EXPECT_EQ(screen_text(2, 18, 4), " Hi ");
  EXPECT_EQ(run_attr(2, 18, 4), 15);

  // Window coordinates start inside the border: (0, 0) is one row below and one column right of
  // the corner (2, 10), so screen (3, 11).
  w4text_at(0, 0, "X");
  EXPECT_EQ(screen_text(3, 11, 1), "X");
}

// Both corners belong to the window, so the height is bottom - top + 1: 24 - 5 + 1 = 20 rows and
// 79 - 10 + 1 = 70 columns in the first case. A border takes two from both, which leaves 18 and
// 68.
TEST_F(WindowTest, CornersAndBordersSetTheInnerArea) {
  struct Case { int top, left, bottom, right; bool border; int height, width; };
  const Case cases[] = {
      {5, 10, 0, 0, false, 20, 70},   // bottom < top: row 24; right < left: column 79
      {5, 10, 0, 0, true, 18, 68},    // the border takes one on every side
      {0, 0, 24, 79, false, 25, 80},
      {3, 4, 3, 4, false, 1, 1},
      {-2, -3, 4, 10, false, 7, 14},  // corners off the screen are kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << "," << c.left << "," << c.bottom << "," << c.right);
    const int w = w4box_new(c.top, c.left, c.bottom, c.right);
    ASSERT_GE(w, 0);
    EXPECT_EQ(w4make_current(-1), w) << "a new window is current";
    if (c.border) w4edge_chars(kSingleBorder, 7);
    EXPECT_EQ(w4height(), c.height);
    EXPECT_EQ(w4width(), c.width);
  }
  // Unlike corners a little off the screen, these are refused with -1, in either direction, for
  // the top as well as for the right corner.
  for (int far : {10001, -10001}) {
    SCOPED_TRACE(far);
    EXPECT_EQ(w4box_new(far, 0, 5, 5), -1);
    EXPECT_EQ(w4box_new(0, 0, 5, far), -1);
  }
}

TEST_F(WindowTest, NewWindowsTakeTheDefaults) {
  using toolkit::window_at;
  const int first = w4box_new(2, 2, 10, 40);
  // The arguments are the two exit keys followed by the two return settings, as the checks on the
  // second window show.
  n4defaults(-1, 3, -1, -1);
  const int second = w4box_new(2, 2, 10, 40);
  // Setting the defaults again before the checks proves that the second window holds its own copy:
  // it must still have -1 as its first exit key, although the default is 27 by now.
  n4defaults(27, 3, 0, 0);
  for (int w : {first, second}) {
    SCOPED_TRACE(w);
    const toolkit::WindowRecord& r = window_at(w);
    EXPECT_EQ(r.text_attribute, 30);
    EXPECT_EQ(r.release, -1);
    EXPECT_EQ(r.left_delimiter, 0);
    EXPECT_EQ(r.right_delimiter, 0);
    EXPECT_EQ(r.field_attribute, 112);
    EXPECT_EQ(r.hot_key_mode, 1);
    EXPECT_TRUE(r.ignore_case);
    EXPECT_EQ(r.item_attribute, 14);
    EXPECT_EQ(r.highlight_attribute, 112);
    EXPECT_FALSE(r.has_border);
    EXPECT_EQ(r.output_handle, -1);
  }
  // The menu defaults are copied when the window is defined.
  EXPECT_EQ(window_at(first).exit_key1, 27);
  EXPECT_EQ(window_at(first).return_low, 0);
  EXPECT_EQ(window_at(second).exit_key1, -1);
  EXPECT_EQ(window_at(second).exit_key2, 3);
  EXPECT_EQ(window_at(second).return_low, -1);
  EXPECT_EQ(window_at(second).return_high, -1);
}

// The first character of a border string is the top edge and the second the bottom edge. Blank
// sides still count as a border, so rows 5 to 10 leave 6 - 2 = 4 inside.
TEST_F(WindowTest, BorderStringsShortOrNull) {
  w4box_new(5, 5, 10, 20);
  w4edge_chars("=-", 7);  // the other six are blanks
  EXPECT_EQ(w4height(), 4);
  // Here -1 stands for the current window, which is the one just defined.
  w4show(-1);
  EXPECT_EQ(screen_char(5, 6), '=');
  EXPECT_EQ(screen_char(10, 6), '-');
  EXPECT_EQ(screen_char(5, 5), ' ');
  EXPECT_EQ(screen_char(7, 20), ' ');
  // A null border takes it away: the inner area grows back to the corners.
  w4edge_chars(nullptr, 7);
  EXPECT_EQ(w4height(), 6);
  EXPECT_EQ(w4width(), 16);
  // The window is still shown, so this lands at once on the cell where the corner of the border
  // was.
  w4text_at(0, 0, "X");
  EXPECT_EQ(screen_char(5, 5), 'X');
}

// The stacking chain from its head: windows not shown, most recent first,
// then the shown ones from bottom to top.
std::vector<int> chain() {
  std::vector<int> order;
  const auto& s = toolkit::window_state();
  // The links are indexes into the window pool, not pointers, and a negative one ends the chain.
  for (int h = s.chain_head; h >= 0; h = s.windows[h].next) order.push_back(h);
  return order;
}

TEST_F(WindowTest, StackingChainOrder) {
  const int a = w4box_new(0, 0, 3, 3);
  // The toolkit keeps a full-screen window of its own in the chain. It lies at the bottom of the
  // shown part, so it separates the windows not shown from those shown.
  const int full = toolkit::window_state().full_screen;
  const int b = w4box_new(4, 4, 6, 6);
  const int c = w4box_new(7, 7, 9, 9);
  EXPECT_EQ(chain(), (std::vector<int>{c, b, a, full})) << "a new window enters at the head";
  // Showing a gives c, b, full, a; showing b then takes it out of the front part and puts it
  // behind a.
  w4show(a);
  w4show(b);
  EXPECT_EQ(chain(), (std::vector<int>{c, full, a, b})) << "showing puts it on top";
  w4take_down(a);
  EXPECT_EQ(chain(), (std::vector<int>{a, c, full, b})) << "taking down moves it to the head";
  w4show(a);
  EXPECT_EQ(chain(), (std::vector<int>{c, full, b, a}));
}

// The inner area must shrink once, not once per border: 6 rows less 2 is 4 and 16 columns less 2
// is 14. Taking the border off a second time would give 2 and 12.
TEST_F(WindowTest, ReplacingABorderKeepsTheInnerArea) {
  w4box_new(5, 5, 10, 20);
  w4edge_chars(kSingleBorder, 7);
  w4edge_chars(kDoubleBorder, 15);
  EXPECT_EQ(w4height(), 4);
  EXPECT_EQ(w4width(), 14);
  w4show(-1);
  EXPECT_EQ(screen_char(5, 5), 0xC9);
  EXPECT_EQ(screen_attr(5, 5), 15);
}

TEST_F(WindowTest, WritingNormalisesAndWraps) {
  // Runs are given in screen cells, while the end position of a case is in window coordinates.
  struct Run { int row, column, from, count; };  // screen cells that get pattern[from, from+count)
  struct Case {
    const char* name;
    int top, left, bottom, right;
    int row, column, length;
    std::vector<Run> runs;
    int end_row, end_column;
  };
  // The windows at (5, 5) are 5 rows by 20 columns. Column 45 is 2 * 20 + 5, so the text starts at
  // row 2, column 5, on screen (7, 10). Five characters from column 15 end exactly at 20, which
  // moves the position to column 0 of the next row; after the last row, 4, that next row is 0.
  const Case cases[] = {
      {"100 characters at column 70 continue on the next row", 0, 0, 24, 79, 3, 70, 100,
       {{3, 70, 0, 10}, {4, 0, 10, 80}, {5, 0, 90, 10}}, 5, 10},
      {"on the last row the text continues at row 0", 10, 0, 12, 79, 2, 70, 100,
       {{12, 70, 0, 10}, {10, 0, 10, 80}, {11, 0, 90, 10}}, 1, 10},
      {"negative row and column become 0", 5, 5, 9, 24, -3, -2, 3, {{5, 5, 0, 3}}, 0, 3},
      {"a column past the width moves down", 5, 5, 9, 24, 0, 45, 2, {{7, 10, 0, 2}}, 2, 7},
      {"a piece that reaches the edge moves to the next row", 5, 5, 9, 24, 1, 15, 5,
       {{6, 20, 0, 5}}, 2, 0},
      {"reaching the edge of the last row goes back to row 0", 5, 5, 9, 24, 4, 18, 2,
       {{9, 23, 0, 2}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_start();
    w4reset_all();
    const int w = w4box_new(c.top, c.left, c.bottom, c.right);
    w4show(w);
    const std::string text = pattern(c.length);
    w4text_at(c.row, c.column, text.c_str());
    for (const Run& r : c.runs) {
      EXPECT_EQ(screen_text(r.row, r.column, r.count), text.substr(r.from, r.count))
          << "at " << r.row << "," << r.column << "\n" << screen_dump();
      EXPECT_EQ(run_attr(r.row, r.column, r.count), 30);
    }
    EXPECT_EQ(w4row_now(), c.end_row);
    EXPECT_EQ(w4col_now(), c.end_column);
  }
}

TEST_F(WindowTest, WritersAppendRepeatAndCountCharacters) {
  const int w = w4box_new(0, 0, 24, 79);
  w4show(w);
  w4text_at(1, 1, "Total");
  w4text_now(":");
  // "Total:" starts at column 1 and leaves the position at column 7, so the number fills columns 7
  // to 11 as three blanks and "42".
  w4int_at(w4row_now(), w4col_now(), 42, 5);
  EXPECT_EQ(screen_text(1, 0, 12), " Total:   42");

  w4repeat(2, 3, '-', 4);
  EXPECT_EQ(screen_text(2, 2, 6), " ---- ");

  // Exactly count characters: cut, or made up with blanks; 0 only moves.
  w4text_at(3, 0, "zzzzzz");
  w4chars_at(3, 0, "abcdef", 3);
  EXPECT_EQ(screen_text(3, 0, 6), "abczzz");
  w4chars_at(3, 0, "ab", 4);
  EXPECT_EQ(screen_text(3, 0, 6), "ab  zz");
  w4chars_at(7, 9, "abc", 0);
  EXPECT_EQ(screen_text(7, 9, 3), "   ");
  EXPECT_EQ(w4row_now(), 7);
  EXPECT_EQ(w4col_now(), 9);

  w4attribute(112);
  w4text_at(4, 0, "hi");
  EXPECT_EQ(run_attr(4, 0, 2), 112);
  EXPECT_EQ(w4attribute(-1), 112);
}

// The two windows overlap in rows 10 to 15 and columns 30 to 50. The buffer under the upper one
// must therefore hold cells of the lower window as well as the pattern, and they are taken down in
// the reverse order of showing.
TEST_F(WindowTest, TakeDownWithUnderBuffersRestoresEachLayerExactly) {
  paint_pattern();
  const auto original = snapshot();

  const int lower = w4box_new(3, 3, 15, 50);
  w4edge_chars(kDoubleBorder, 7);
  // This comes before w4show because the cells to be put back are the ones the window is about to
  // cover.
  w4save_under();
  w4show(lower);
  w4text_at(0, 0, "lower window");
  const auto with_lower = snapshot();

  const int upper = w4box_new(10, 30, 20, 70);
  w4edge_chars(kSingleBorder, 7);
  w4heading(0, -1, " Upper ", 15);
  w4save_under();
  w4show(upper);
  w4text_at(2, 2, "upper window");

  w4take_down(upper);
  EXPECT_TRUE(same(snapshot(), with_lower)) << screen_dump();
  EXPECT_EQ(w4make_current(-1), lower) << "the new top window becomes current";
  w4take_down(lower);
  EXPECT_TRUE(same(snapshot(), original)) << screen_dump();
  EXPECT_EQ(w4make_current(-1), lower) << "nothing shown: the window current before stays";
}

// Neither window saves what lies under it, so the pattern cannot come back when the form goes. The
// windows overlap in rows 8 to 12 and columns 20 to 40: that part can be drawn from the image of
// the lower window, the rest can merely be cleared.
TEST_F(WindowTest, TakeDownOfAnImageOnlyFormClearsItAndRedrawsImageWindows) {
  paint_pattern();
  const int lower = w4box_new(2, 2, 12, 40);
  w4edge_chars(kDoubleBorder, 7);
  w4keep_image();
  w4show(lower);
  w4text_at(0, 0, "AAAA");

  const int form = w4box_new(8, 20, 20, 60);
  w4edge_chars(kDoubleBorder, 7);
  // An attribute other than the default 30 tells cells cleared for the form apart from cells drawn
  // again for the lower window.
  w4attribute(0x17);
  w4keep_image();
  w4show(form);
  w4text_at(0, 0, "form");
  const uint8_t outside = screen_attr(22, 70);

  w4take_down(form);
  // Where the lower window lay it is drawn again from its image ...
  EXPECT_EQ(screen_char(12, 20), 0xCD);
  EXPECT_EQ(screen_attr(12, 20), 7);
  EXPECT_EQ(screen_text(9, 21, 4), "    ") << "the form's text is gone";
  EXPECT_EQ(screen_attr(9, 21), 30);
  EXPECT_EQ(screen_text(3, 3, 4), "AAAA");
  // ... and the rest of the form's rectangle is cleared in its text attribute.
  for (const auto& [row, column] : {std::pair{15, 30}, std::pair{20, 60}, std::pair{8, 41}}) {
    // Column 41 in row 8 is the first one to the right of the lower window, so it checks the edge
    // between redrawing and clearing.
    SCOPED_TRACE(testing::Message() << row << "," << column);
    EXPECT_EQ(screen_char(row, column), ' ');
    EXPECT_EQ(screen_attr(row, column), 0x17);
  }
  EXPECT_EQ(screen_attr(22, 70), outside) << "outside the form nothing changes";
  EXPECT_EQ(w4make_current(-1), lower);
}

TEST_F(WindowTest, ShowingACoveredImageWindowBringsItsOwnLookBack) {
  const int lower = w4box_new(2, 2, 12, 40);
  w4keep_image();
  w4show(lower);
  w4text_at(8, 19, "LOW");  // screen (10, 21)

  const int upper = w4box_new(8, 20, 20, 60);
  w4show(upper);
  w4text_at(2, 1, "UPPER");  // screen (10, 21)
  ASSERT_EQ(screen_text(10, 21, 5), "UPPER");

  // The lower window reaches column 40, so its image replaces "UPPER" in columns 21 to 25 with
  // "LOW" and two blanks.
  w4show(lower);
  EXPECT_EQ(screen_text(10, 21, 5), "LOW  ");
  EXPECT_EQ(screen_text(10, 41, 3), "   ") << "the upper window beside it stays";
  EXPECT_EQ(w4make_current(-1), lower);

  // Showing the top window again changes nothing.
  w4text_at(0, 0, "kept");
  w4show(lower);
  EXPECT_EQ(screen_text(2, 2, 4), "kept");
}

TEST_F(WindowTest, UnsizedWindowTakesTheWholeScreen) {
  const int w = w4box_new(-1, -1, -1, -1);
  w4edge_chars(kSingleBorder, 7);
  w4show(w);
  EXPECT_EQ(screen_char(0, 0), 0xDA);
  EXPECT_EQ(screen_char(24, 79), 0xD9);
  EXPECT_EQ(w4height(), 23);
  EXPECT_EQ(w4width(), 78);
}

TEST_F(WindowTest, DisposeFreesTheWindowAndItsItemsAndPicksTheTopShown) {
  const int shown = w4box_new(0, 0, 10, 10);
  w4show(shown);
  const int menu = w4box_new(2, 2, 5, 5);
  // The item goes to the current window, menu, and the returned number is its index in the item
  // pool.
  const int first_item = n4add_item("one");
  n4add_item("two");
  EXPECT_EQ(w4dispose(-1), 0);
  EXPECT_FALSE(w4is_window(menu));
  EXPECT_EQ(w4make_current(-1), shown);

  // Handles are pool indexes and are used again, so one kept after w4dispose may later name a
  // different window.
  const int again = w4box_new(2, 2, 5, 5);
  EXPECT_EQ(again, menu) << "the freed record is taken again";
  EXPECT_EQ(n4add_item("three"), first_item) << "so are the freed items";
  EXPECT_EQ(w4dispose(12345), -1);
  EXPECT_EQ(w4make_current(777), -1);
}

// The full-screen window of the toolkit is not picked as a replacement: with no window of the
// caller shown, the current window becomes -1 and writes return -1.
TEST_F(WindowTest, DisposingTheCurrentWindowWithNothingShownLeavesNoneCurrent) {
  const int w = w4box_new(3, 3, 8, 30);
  w4show(w);
  w4take_down(w);
  const auto before = snapshot();
  EXPECT_EQ(w4dispose(-1), 0);
  EXPECT_EQ(w4make_current(-1), -1);
  EXPECT_EQ(w4text_at(0, 0, "lost"), -1) << "writes go nowhere";
  EXPECT_TRUE(same(snapshot(), before));
}

TEST_F(WindowTest, PoolsGrowByTheirSteps) {
  using toolkit::window_state;
  w4box_new(0, 0, 1, 1);  // with the full-screen window: two records
  EXPECT_EQ(window_state().windows.capacity(), 10u);
  // Nine more make 11 records, one beyond the first 10, so the pool grows by 5 to 15.
  for (int i = 0; i < 9; ++i) ASSERT_GE(w4box_new(0, 0, 1, 1), 0);
  EXPECT_EQ(window_state().windows.capacity(), 15u);

  for (int i = 0; i < 20; ++i) ASSERT_EQ(n4add_item("item"), i);
  EXPECT_EQ(toolkit::item_pool_capacity(), 20);
  EXPECT_EQ(n4add_item("one more"), 20);
  EXPECT_EQ(toolkit::item_pool_capacity(), 40);
}

TEST_F(WindowTest, CursorIsPlacedInTheWindowOrParkedOutOfSight) {
  const int w = w4box_new(2, 10, 12, 50);
  w4edge_chars(kDoubleBorder, 7);
  // With the border the inner area starts at (3, 11), so (2, 3) is screen row 3 + 2 = 5 and column
  // 11 + 3 = 14.
  w4cursor_at(2, 3);
  EXPECT_EQ(video_cursor_row(), 5);
  EXPECT_EQ(video_cursor_column(), 14);

  // The windows in the braces are defined before the loop starts, so each has to be made current
  // again. Adding -1 to the origin would not hide the cursor: in w it would give (2, 10), which is
  // on the screen.
  for (int window : {w, w4box_new(0, 0, 24, 79), w4box_new(0, 30, 5, 60)}) {
    w4make_current(window);
    w4cursor_at(-1, -1);
    const int r = video_cursor_row(), c = video_cursor_column();
    EXPECT_FALSE(r >= 0 && r < kScreenRows && c >= 0 && c < kScreenCols)
        << "window " << window << " parked at " << r << "," << c;
  }
  w4cursor_shape(4, 7);
  EXPECT_EQ(video_cursor_shape_start(), 4);
  EXPECT_EQ(video_cursor_shape_end(), 7);
}

TEST_F(WindowTest, LeaveProgramEndsWithTheCode) {
  // The call runs in a child process, so the exit does not end the test run; the empty pattern
  // accepts any error output.
  EXPECT_EXIT(w4leave_program(3), ::testing::ExitedWithCode(3), "");
}

TEST_F(WindowTest, MessageLineIsPaddedOverTheLastOneAndCutAt80) {
  w4message_line("A rather long note", 14);
  w4message_line("Short", 14);
  EXPECT_EQ(screen_text(24, 0, 20), "Short               ");
  // The old note was 18 characters long, so the 13 cells after "Short" must be blanked in the new
  // attribute too.
  EXPECT_EQ(run_attr(24, 0, 18), 14);

  const std::string wide = pattern(100);
  w4message_line(wide.c_str(), 7);
  EXPECT_EQ(screen_row(24), wide.substr(0, 80));
  EXPECT_EQ(screen_text(23, 0, 1), " ") << "nothing spills past the row";
}

TEST_F(WindowTest, WipeClearsFromARowOrTheWholeScreen) {
  paint_pattern();
  const int w = w4box_new(5, 5, 9, 24);
  w4show(w);
  w4text_at(0, 0, "top row");
  w4text_at(3, 0, "fourth");
  w4attribute(0x70);
  // Rows 2 to 4 of the window are screen rows 7 to 9. They take the attribute set just before, and
  // the position moves to the start of the first cleared row.
  w4wipe(2);
  EXPECT_EQ(screen_text(5, 5, 7), "top row");
  EXPECT_EQ(screen_text(8, 5, 6), "      ");
  EXPECT_EQ(screen_attr(9, 24), 0x70);
  EXPECT_EQ(w4row_now(), 2);
  EXPECT_EQ(w4col_now(), 0);

  // A window bound to a handle has nothing on the screen to clear.
  const auto shown = snapshot();
  const int report = w4box_new(0, 0, 24, 79);
  w4output_handle(1);
  w4wipe(1);
  EXPECT_TRUE(same(snapshot(), shown));
  EXPECT_EQ(w4row_now(), 1);
  EXPECT_EQ(w4col_now(), 0);
  // Disposing the report makes w, the top shown window, current again.
  w4dispose(report);

  // With -1 the clearing goes beyond the 5 by 20 cells of the current window to the full screen,
  // and uses attribute 7 instead of the window's 0x70.
  w4wipe(-1);
  for (int r = 0; r < kScreenRows; ++r) {
    EXPECT_EQ(screen_row(r), std::string(80, ' '));
    EXPECT_EQ(run_attr(r, 0, 80), 7);
  }
}

// The last arguments are the width and, for doubles, the decimals. A number too wide for its
// field, such as 1234 in 3, fills it with stars and does not spill into the next cells.
TEST_F(WindowTest, NumberWritersUseTheNumberFormats) {
  const int w = w4box_new(0, 0, 24, 79);
  w4show(w);
  w4int_at(0, 0, -5, 3);
  w4int_at(1, 0, 1234, 3);
  w4long_at(2, 0, 1234567L, 9);
  w4double_at(3, 0, -0.5, 6, 2);
  EXPECT_EQ(screen_text(0, 0, 3), " -5");
  EXPECT_EQ(screen_text(1, 0, 3), "***");
  EXPECT_EQ(screen_text(2, 0, 9), "  1234567");
  EXPECT_EQ(screen_text(3, 0, 6), " -0.50");
}

}  // namespace
