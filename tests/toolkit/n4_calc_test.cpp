// Sizing and drawing menus: n4calc's geometry, the border and title, item
// attributes, the highlight and the bright hot-key letter.
#include <string>

#include "engine/e4error.h"
#include "tests/toolkit/n4_fixture.h"
#include "toolkit/window_pool.h"

namespace {

using toolkit::window_at;
using MenuCalcTest = MenuTest;

// The expected figures are those of the inner area, which begins one row and one column inside the
// border.
TEST_F(MenuCalcTest, SizesAndPlacesTheWindow) {
  struct Case {
    const char* name;
    int title_length, item_length, count, row, column;
    int top, left, width, height;
  };
  // An item takes its text plus one blank each side: 34 letters give 36, and a title of 30 sets
  // the width itself when the items are shorter. At most 78 columns fit between the borders. With
  // a width of 72, the left edge moves back to 80 - 1 - 72 = 7. The height is the item count, but
  // no more than 25 - row - 2, which is 5 from row 18.
  const Case cases[] = {
      {"the programs' main menu", 27, 34, 20, 0, 20, 1, 21, 36, 20},
      {"moved left when it would pass the right edge", 6, 70, 3, 2, 30, 3, 7, 72, 3},
      {"no wider than the screen allows", 6, 90, 3, 2, 30, 3, 1, 78, 3},
      {"a long title widens it", 30, 5, 3, 4, 10, 5, 11, 30, 3},
      {"more items than fit below the row", 6, 8, 10, 18, 10, 19, 11, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w4reset_all();
    const std::string title(c.title_length, 'T'), text(c.item_length, 'x');
    // Four corners of -1 leave place and size open for n4calc.
    const int w = w4box_new(-1, -1, -1, -1);
    w4heading(0, -1, title.c_str(), 15);
    for (int i = 0; i < c.count; ++i) n4add_item(text.c_str());
    // Title and items must be in place by now, because the size is worked out from them.
    ASSERT_EQ(n4calc(w, c.row, c.column), 0);
    const toolkit::WindowRecord& r = window_at(w);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    EXPECT_TRUE(r.has_border) << "a menu without a border gets the single line";
    EXPECT_EQ(r.border[toolkit::kTopLeft], 0xDA);
    EXPECT_TRUE(r.has_under) << "so that taking it down restores the screen";
  }
}

TEST_F(MenuCalcTest, DrawsBorderTitleItemsAndHighlight) {
  const char* title = " Tarvo Plaxon Accounts v3a ";
  const int w = build({{"Use cursor keys and press enter   ", 0},
                       {"", 0},
                       {"0      BROWSE ACCOUNTS            ", '0'},
                       {"1       Sales Invoices            ", '1'}},
                      0, 20, title);
  // With no keys the menu is drawn and stops at its first wait, so the screen can be looked at
  // while it is still up.
  EXPECT_EQ(run(w, {}), kRanOut);

  EXPECT_EQ(screen_char(0, 20), 0xD5);
  // The 34 letters and two margins fill columns 21 to 56, which puts the right border on 57. Four
  // items fill rows 1 to 4, with the bottom border on 5.
  EXPECT_EQ(screen_char(0, 57), 0xB8);
  EXPECT_EQ(screen_char(5, 20), 0xD4);
  EXPECT_EQ(screen_char(5, 57), 0xBE);
  EXPECT_EQ(screen_char(2, 20), 0xB3);
  EXPECT_EQ(screen_char(0, 21), 0xCD);
  EXPECT_EQ(screen_attr(0, 21), 7);
  EXPECT_EQ(screen_text(0, 25, 27), title);  // (38 - 27) / 2 = 5
  EXPECT_EQ(run_attr(0, 25, 27), 15);

  EXPECT_EQ(screen_text(1, 22, 34), "Use cursor keys and press enter   ");
  EXPECT_EQ(run_attr(1, 22, 34), 14);
  EXPECT_EQ(screen_text(3, 22, 34), "0      BROWSE ACCOUNTS            ");
  EXPECT_EQ(run_attr(3, 22, 34), 112) << "the first item that is not inert is highlighted";
  EXPECT_EQ(run_attr(4, 22, 34), 14);
  EXPECT_EQ(screen_attr(4, 21), 30) << "the margins keep the window's text attribute";
  EXPECT_EQ(screen_attr(4, 56), 30);
  EXPECT_EQ(n4highlighted(w), items_[2]);
}

TEST_F(MenuCalcTest, HotKeyLetterIsBrightOnlyInHotKeyMode) {
  struct Case { const char* name; int mode, mark; bool inert; int a0, a1, a2; };
  const Case cases[] = {
      {"mark 0", 1, 0, false, 6 | 8, 6, 6},
      {"mark 2", 1, 2, false, 6, 6, 6 | 8},
      {"no mark", 1, -1, false, 6, 6, 6},
      {"mark past the text", 1, 9, false, 6, 6, 6},
      {"hot keys off", 0, 0, false, 6, 6, 6},
      {"inert", 1, 0, true, 6, 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_start();
    w4reset_all();
    const int w = w4box_new(-1, -1, -1, -1);
    window_at(w).item_attribute = 6;
    window_at(w).hot_key_mode = static_cast<int16_t>(c.mode);
    n4add_item("First");
    // The hot key is tested on the second item because the first is highlighted, and the highlight
    // has colours of its own.
    const int second = n4add_item("Sec");
    n4hot_key('S', 0, c.mark);
    n4set_inert(second, c.inert);
    n4calc(w, 5, 5);
    EXPECT_EQ(run(w, {}), kRanOut);
    // Inner area at (6, 6); items from column 7; "Sec" on row 7.
    EXPECT_EQ(screen_text(7, 7, 3), "Sec");
    EXPECT_EQ(screen_attr(7, 7), c.a0);
    EXPECT_EQ(screen_attr(7, 8), c.a1);
    EXPECT_EQ(screen_attr(7, 9), c.a2);
  }
}

TEST_F(MenuCalcTest, BadWindowIsReportedAsError700) {
  struct Report { int number = 0; std::string text, detail; int calls = 0; };
  // Static, because a lambda that is to become a plain function pointer cannot capture a local
  // variable.
  static Report report;
  const e4error_hook previous = e4set_error_hook([](int number, const char* text, const char* detail) {
    report.number = number;
    report.text = text;
    report.detail = detail;
    ++report.calls;
  });
  struct Case { const char* name; int (*call)(); const char* detail; };
  const Case cases[] = {
      {"n4calc", [] { return n4calc(42, 0, 0); }, "(n4calc)"},
      {"n4calc of -1", [] { return n4calc(-1, 0, 0); }, "(n4calc)"},
      {"n4pulldown", [] { return n4pulldown(42); }, "(n4pulldown)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report = Report{};
    // The result is the error number negated.
    EXPECT_EQ(c.call(), -700);
    EXPECT_EQ(report.calls, 1);
    EXPECT_EQ(report.number, 700);
    EXPECT_EQ(report.text, "Illegal Window Reference Number");
    EXPECT_EQ(report.detail, c.detail);
  }
  // The hook is shared by the whole program, so the previous one is put back for the tests that
  // follow.
  e4set_error_hook(previous);
}

}  // namespace
