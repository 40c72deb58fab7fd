// The three menus: layout, notes, hot keys and the transitions between them,
// driven through the menu loop with scripted keys.
#include <string>

#include "ledger/menu_loop.h"
#include "ledger/not_available.h"
#include "tests/ledger/ledger_fixture.h"

namespace ledger_test {
namespace {

// Each test feeds a string of keys to the menu loop, then checks the text, attributes and message
// line that the last key left on the screen. The loop either returns, which means the program
// would end, or runs out of keys and leaves the current menu in view; menus() tells the two apart.
// A key string is thus a path through the menus, played from the main menu, and menu_on_screen()
// names the menu it reached. Where one test plays several paths, fresh_screen() comes between them
// so that earlier output cannot satisfy a later check.
constexpr char kEsc[] = "\x1b";

class MenusTest : public LedgerTest {
 protected:
  // Runs the menus from the main menu; true when the loop returned (the
  // program would end) before the keys ran out.
  static bool menus(std::string_view typed) {
    return run([] { run_menus(); }, typed);
  }
  // After these keys the item at screen row `row` is highlighted and its
  // note (blank-padded) stands on the message line.
  static void expect_highlight_and_note(const char* keys, int row, const char* note) {
    fresh_screen();
    // The loop must still be waiting for a key here; had it returned, the cells read below would
    // not belong to a menu in use.
    EXPECT_FALSE(menus(keys));
    // Item text starts at column 22 in all three menus, so this one cell tells whether the row is
    // highlighted: 112 when it is, 14 for another item of the main menu.
    EXPECT_EQ(screen_attr(row, 22), 112) << keys << "\n" << screen_dump();
    std::string line = note;
    line.resize(80, ' ');
    // All 80 cells are compared, so an empty note demands a blank line, and the tail of a longer
    // note shown before would fail.
    EXPECT_EQ(screen_row(24), line) << keys;
  }
};

// A line of each menu that no other menu shows at that place.
enum class Shown { main, postings, reports, none };

// The comparisons are exact, blanks included: the postings heading has two leading blanks and the
// reports heading is read 31 cells wide, not 34. The first match wins, so a main menu heading
// still standing on row 1 would hide either of the others.
Shown menu_on_screen() {
  if (screen_text(1, 22, 34) == "Use cursor keys and press enter   ") return Shown::main;
  if (screen_text(5, 22, 34) == "  Use cursor keys and press enter ") return Shown::postings;
  if (screen_text(3, 22, 31) == "Use cursor keys and press enter") return Shown::reports;
  return Shown::none;
}

TEST_F(MenusTest, MainMenuAfterStartUpShowsEveryItemInPlace) {
  EXPECT_FALSE(menus(""));
  const char* items[] = {
      "Use cursor keys and press enter   ", "                                  ",
      "       Enter or Browse:-          ", "0      BROWSE ACCOUNTS            ",
      "1       Sales Invoices            ", "2       Sales Credit Notes        ",
      "3    Post SALES CASH TO LEDGERS   ", "4      Purchase Invoices          ",
      "5    Purchase Credit Notes        ", "6   Post Purchase CASH TO LEDGERS ",
      "7      CASHBOOK RECEIPTS          ", "8      CASHBOOK PAYMENTS          ",
      "N           NAMES                 ", "O   Option ,Print,VAT Setup etc   ",
      "                                  ", "S Plaxon Accounts Postings Menu   ",
      "R Reports Menu                    ", "P Pack items awaiting deletion    ",
      "R Reindex Options,Accounts & Names", "Q Quit                            ",
  };
  // Border corner at (0, 20), inner area from (1, 21): items at column 22.
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(screen_text(1 + i, 22, 34), items[i]) << "item " << i << "\n" << screen_dump();
  // The frame follows from the items: 34 cells from column 22 with a blank on each side put the
  // right border at column 57, and 20 items on rows 1 to 20 put the bottom border on row 21.
  expect_texts({{0, 25, " Tarvo Plaxon Accounts v3a "},
                {0, 20, "╒═"},
                {0, 56, "═╕"},
                {21, 20, "╘═"},
                {21, 56, "═╛"},
                {1, 20, "│"},
                {20, 57, "│"}},
               "main menu");
  EXPECT_EQ(screen_attr(0, 20), 7);
  EXPECT_EQ(screen_attr(0, 30), 15);     // title
  EXPECT_EQ(screen_attr(1, 22), 14);     // an inert line in the item attribute
  EXPECT_EQ(screen_attr(4, 22), 112);    // the first item that can be chosen
  EXPECT_EQ(screen_attr(5, 30), 14);
  EXPECT_EQ(screen_attr(23, 0), 30);     // the backdrop, rows 0-24, columns 0-78
  EXPECT_EQ(screen_attr(23, 78), 30);
  EXPECT_EQ(screen_attr(23, 79), 7);
}

TEST_F(MenusTest, HotKeysMoveTheHighlightAndShowTheNote) {
  struct Case {
    const char* keys;
    int row;          // screen row of the highlighted item
    const char* note; // message line
  } cases[] = {
      {"1", 5, "See Plaxon Menu for Multiple Entry"},
      {"3", 7, ""},  // the hot key only moves: the action is not run
      {"7", 11, "NON SALES or PURCHASE LEDGER transactions"},
      {"8", 12, "NON SALES or PURCHASE LEDGER transactions"},
      {"o", 14, "Modify option before reviewing reports "},
      {"P", 18, "ALWAYS backup copy of your data before using!!"},
      {"R", 17, ""},
      {"RR", 19, "Please wait a few minutes .Depends on number of entries"},
      {"RRR", 17, ""},
      {"Q", 20, "......................Remember to make a backup copy of your data today!"},
  };
  // Each case starts again with the highlight on row 4, and an item's row is 1 plus its index in
  // the list above. R belongs to two items, so repeated presses step from row 17 to row 19 and
  // back to 17.
  for (const Case& c : cases) expect_highlight_and_note(c.keys, c.row, c.note);
}

TEST_F(MenusTest, PostingsAndReportsMenusShowTheirItems) {
  // S only moves the highlight to the postings item; Enter is what opens that menu.
  EXPECT_FALSE(menus("S\r"));
  const char* postings[] = {
      "  Use cursor keys and press enter ", "  Or press 0 to 6 or R or Q       ",
      "  Plaxon Accounts Posting Menu    ", "                                  ",
      "  Enter or Browse:-               ", "0      BROWSE ACCOUNTS            ",
      "1 Accounts                        ", "2 Accounts >> NON VAT             ",
      "3 POST CASH TO LEDGERS            ", "4 Gross amounts >> Calculates VAT ",
      "5 Net  amounts  >> Calculates VAT ", "6 MULTIPLE Entry Analysis         ",
      "                                  ", "R Reports Menu                    ",
      "Q Quit Plaxon Postings Menu       ",
  };
  // Corner at (4, 20).
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(screen_text(5 + i, 22, 34), postings[i]) << "item " << i << "\n" << screen_dump();
  expect_texts({{4, 25, " Tarvo Plaxon Accounts v3a "}, {4, 20, "╒"}, {20, 57, "╛"}},
               "postings menu");
  // Row 10 is 5 + 5, the BROWSE ACCOUNTS item: the highlight starts on the first item that can be
  // chosen, past the heading lines.
  EXPECT_EQ(screen_attr(10, 22), 112);
  EXPECT_EQ(screen_attr(1, 1), 30);   // backdrop rows 1-22, columns 1-78
  // The main menu's backdrop covered this cell and the one on row 23 with attribute 30, so 7 here
  // shows that it is gone while the postings menu is up.
  EXPECT_EQ(screen_attr(0, 1), 7);
  EXPECT_EQ(screen_attr(23, 1), 7);

  fresh_screen();
  EXPECT_FALSE(menus("R\r"));
  const char* reports[] = {
      "Use cursor keys and press enter", "                               ",
      "Reports:-                      ", "1 Statements                   ",
      "2 Cashbook & Account History   ", "3 Account Balances             ",
      "4 Nominal  Ledger Analysis     ", "5 Nominal  Ledger Summary      ",
      "6 Transactions by Reference    ", "7 VAT Analysis (BY INVOICE)    ",
      "8 VAT Summary  (BY INVOICE)    ", "9 Names Alphabetical order     ",
      "0 Names Numerical              ", "T Trial Balance                ",
      "S Selected Account Balances    ", "                               ",
      "S Plaxon Accounts Postings Menu", "Q Quit reports Menu            ",
  };
  // Corner at (2, 20), items 31 wide.
  for (int i = 0; i < 18; ++i)
    EXPECT_EQ(screen_text(3 + i, 22, 31), reports[i]) << "item " << i << "\n" << screen_dump();
  expect_texts({{2, 24, " Tarvo Plaxon Accounts v3a "}, {2, 20, "╒"}, {21, 54, "╛"}},
               "reports menu");
}

TEST_F(MenusTest, ReportsNotesAndSharedHotKey) {
  struct Case {
    const char* keys;
    int row;
    const char* note;
  } cases[] = {
      {"R\r", 6, " & Outstanding Cash Book Cheques & Receipts   "},
      {"R\r2", 7, ""},
      {"R\r3", 8, "Includes Cashbook"},
      {"R\r4", 9, "Print report for VAT. Screen report truncates VAT analysis !"},
      {"R\r6", 11, "Print report for full analysis."},
      {"R\r7", 12, "Report is by Accounting Period and Vat code number."},
      {"R\r8", 13, "Report is by Accounting Period and Vat code number."},
      {"R\r9", 14, "Reports in Names order"},
      {"R\r0", 15, "Reports in Account No order & nominal No order."},
      {"R\rS", 17, ""},
      {"R\rSS", 19, ""},
      {"R\rSSS", 17, ""},
      {"R\rQ", 20, "......................Remember to make a backup copy of your data today!"},
  };
  // Rows are 3 plus the item's index. The menu opens on Statements, whose note is not empty, so
  // the cases with an empty note also prove that moving away clears it. S is shared by rows 17 and
  // 19 and cycles between them.
  for (const Case& c : cases) expect_highlight_and_note(c.keys, c.row, c.note);
}

TEST_F(MenusTest, PostingsNotesAndHotKeys) {
  struct Case {
    const char* keys;
    int row;
    const char* note;
  } cases[] = {
      {"S\r", 10, ""},
      {"S\r2", 12, "The Reports include VAT but should be nil values"},
      {"S\r5", 15, ""},
      {"S\rR", 18, ""},
      {"S\rQ", 19, "......................Remember to make a backup copy of your data today!"},
  };
  // Rows are 5 plus the item's index: key 2 is at index 7, hence row 12.
  for (const Case& c : cases) expect_highlight_and_note(c.keys, c.row, c.note);
}

TEST_F(MenusTest, TransitionsBetweenTheMenus) {
  struct Case {
    // A std::string, because two character literals such as "S\r" and kEsc cannot be joined with
    // +.
    std::string keys;
    Shown shown;  // none: the loop returned (the program ends)
  } cases[] = {
      {kEsc, Shown::none},
      {"\x03", Shown::none},
      {"S\r", Shown::postings},
      {"R\r", Shown::reports},
      {std::string("S\r") + kEsc, Shown::main},
      {std::string("R\r") + kEsc, Shown::main},
      {"S\rQ\r", Shown::main},
      {"R\rQ\r", Shown::main},
      {"S\rR\r", Shown::reports},
      {"R\rSS\r", Shown::postings},
      // Esc goes back to the menu the postings or reports menu was chosen from.
      {std::string("S\rR\r") + kEsc, Shown::postings},
      {std::string("R\rSS\r") + kEsc, Shown::reports},
      {std::string("S\rR\r") + kEsc + kEsc, Shown::main},
      {std::string("S\rR\r") + kEsc + kEsc + kEsc, Shown::none},
      {"S\r\x03", Shown::none},
      {"R\r\x03", Shown::none},
      {std::string("S\rQ\r") + kEsc, Shown::none},
      // The main menu shown again after an action ends the program on Esc too.
      {std::string("3\r ") + kEsc, Shown::none},
      {std::string("S\r3\r ") + kEsc, Shown::main},
  };
  // In the key strings, SS passes over Selected Account Balances to reach the postings item, and
  // the blank after "3\r" dismisses the message box so that the Esc behind it reaches the menu.
  for (const Case& c : cases) {
    fresh_screen();
    const bool returned = menus(c.keys);
    EXPECT_EQ(returned, c.shown == Shown::none) << "keys " << c.keys;
    // The screen is looked at only while the loop is still waiting; after a return there is no
    // current menu to name.
    if (!returned) {
      EXPECT_EQ(menu_on_screen(), c.shown) << "keys " << c.keys << "\n" << screen_dump();
    }
  }
}

TEST_F(MenusTest, ItemsNotBuiltYetSaySoAndReturnToTheirMenu) {
  struct Case {
    std::string keys;
    Shown back_in;
  } cases[] = {
      {"3\r", Shown::main},
      {"6\r", Shown::main},
      {"S\r3\r", Shown::postings},
      {"S\r6\r", Shown::postings},
      {"R\r3\r", Shown::reports},
      {"R\rT\r", Shown::reports},
  };
  for (const Case& c : cases) {
    fresh_screen();
    // The keys run out while the message is still waiting to be dismissed, so the box can be read
    // from the screen.
    EXPECT_FALSE(menus(c.keys));
    EXPECT_NE(screen_dump().find(kNotAvailable), std::string::npos) << c.keys << "\n"
                                                                    << screen_dump();
    EXPECT_NE(screen_dump().find(" Message "), std::string::npos) << c.keys;
    fresh_screen();
    // The same path is played again from the start with one more key, a blank, which dismisses the
    // message; the menu that chose the item must then be back and waiting.
    EXPECT_FALSE(menus(c.keys + " "));
    EXPECT_EQ(menu_on_screen(), c.back_in) << c.keys << "\n" << screen_dump();
  }
}

}  // namespace
}  // namespace ledger_test
