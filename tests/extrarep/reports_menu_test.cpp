// extrarep's start-up opening and its one menu: layout, notes, hot keys, and
// the way back from every report, driven with scripted keys.
#include <pthread.h>

#include <string>

#include "extrarep/reports_menu.h"
#include "tests/extrarep/extrarep_fixture.h"
#include "toolkit/w4.h"

namespace extrarep_test {
namespace {

constexpr char kEsc[] = "\x1b";

class ReportsMenuTest : public ExtraTest {
 protected:
  // Runs the menu; true when it returned (the program would end) before the
  // keys ran out.
  static bool menu(std::string_view typed) {
    script_start();
    return run(extra_reports_menu, typed);
  }
  static bool menu_on_screen() {
    return screen_text(5, 23, 40) == " Tarvo Plaxon Accounts v3a Reports Menu ";
  }
};

TEST_F(ReportsMenuTest, TheBooksOpenWithVatCodeOrderInChargeOfTheLedger) {
  EXPECT_EQ(d4pick_table(-1), book_handles.names_table);
  d4pick_table(book_handles.ledger_table);
  EXPECT_EQ(i4current(), book_handles.plx35);
  d4pick_table(book_handles.names_table);
  EXPECT_EQ(i4current(), book_handles.nam23);
  d4pick_table(book_handles.options_table);
  EXPECT_EQ(i4current(), book_handles.opt2);
}

TEST_F(ReportsMenuTest, EveryItemStandsInPlaceInsideItsBorder) {
  EXPECT_FALSE(menu(""));
  const char* items[] = {
      "Use cursor keys and press enter             ", "                                            ",
      "1 Aged Nominal Balances by monthly analysis ", "2 Aged Account Balances by monthly analysis ",
      "3 Aged VAT Summary by monthly analysis      ", "4 VAT Analysis by receipts & payments       ",
      "5 VAT Summary by receipts & payments        ", "6 Profit & Loss Account & Balance Sheet     ",
      "                                            ", "                                            ",
      "Q Quit Extra reports Menu                   ",
  };
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(screen_text(6 + i, 22, 44), items[i]) << "item " << i << "\n" << screen_dump();
  EXPECT_TRUE(menu_on_screen()) << screen_dump();
  EXPECT_EQ(screen_attr(5, 23), 15);
  // "══││╒╕╘╛" in attribute 7, the top-left corner at (5, 20).
  const std::tuple<int, int, int> border[] = {
      {5, 20, 0xD5}, {5, 21, 0xCD}, {5, 66, 0xB8}, {6, 20, 0xB3}, {6, 66, 0xB3},
      {17, 20, 0xD4}, {17, 40, 0xCD}, {17, 66, 0xBE}};
  for (const auto& [row, column, ch] : border) {
    EXPECT_EQ(screen_char(row, column), ch) << row << ", " << column;
    EXPECT_EQ(screen_attr(row, column), 7) << row << ", " << column;
  }
}

TEST_F(ReportsMenuTest, HotKeysMoveTheHighlightAndShowTheNotes) {
  const std::string kFull = "Print report for full analysis.";
  const std::string kReceived =
      "The reconciliation field should represent the accounting period received";
  struct Case {
    const char* keys;
    int row;  // screen row of the highlighted item
    std::string note;
  };
  const Case cases[] = {
      {"", 8, kFull},
      {"2", 9, kFull},
      {"3", 10, kFull},
      {"4", 11, kReceived},
      {"5", 12, kReceived},
      {"6", 13, ""},
      {"Q", 16, "......................Remember to make a backup copy of your data today!"},
      {"q", 16, "......................Remember to make a backup copy of your data today!"},
      // The blank lines and the first line cannot be chosen.
      {"Q\x05", 13, ""},
      {"6\x18", 16, "......................Remember to make a backup copy of your data today!"},
      {"1\x05", 16, "......................Remember to make a backup copy of your data today!"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(menu(c.keys)) << c.keys;
    EXPECT_EQ(screen_attr(c.row, 22), 112) << c.keys << "\n" << screen_dump();
    std::string line = c.note;
    line.resize(80, ' ');
    EXPECT_EQ(screen_row(24), line) << c.keys;
  }
}

TEST_F(ReportsMenuTest, EscOrCtrlCLeaveTheMenu) {
  EXPECT_TRUE(menu(kEsc));
  EXPECT_TRUE(menu("\x03"));
  EXPECT_TRUE(menu(std::string("3") + kEsc));
}

TEST_F(ReportsMenuTest, EveryReportLeadsBackToTheMenuBuiltAgain) {
  struct Case {
    const char* name;
    std::string keys;  // the settings screen left with X, the report's own keys
  };
  const Case cases[] = {
      {"profit and loss: five stops", "6\rX12345"},
      {"aged nominal: its last key", "\rX1"},
      {"aged accounts: the last prompt", "2\rX1"},
      {"aged VAT", "3\rX1"},
      {"VAT analysis: a page stop, the last prompt", "4\rXa1"},
      {"VAT summary", "5\rX1"},
      {"a report quit with q at a page stop", "4\rXq1"},
  };
  Settings s;
  s.page = 9;  // the VAT analysis stops before its outstanding items
  set_options(s);
  for (const Case& c : cases) {
    EXPECT_FALSE(menu(c.keys)) << c.name;
    EXPECT_TRUE(menu_on_screen()) << c.name << "\n" << screen_dump();
    EXPECT_EQ(script_keys_left(), 0) << c.name;
    // And Esc there ends the menu, with every window of the report gone.
    EXPECT_TRUE(menu(c.keys + kEsc)) << c.name;
    EXPECT_EQ(report_state.window, -1) << c.name;
  }
}

// A report ends through the frame, which never returns into it: thousands of
// reports quit in a row at a page stop run in a small stack, and the menu
// comes back after each with no window left behind.
TEST_F(ReportsMenuTest, ThousandsOfReportsQuitInARowRunInASmallStack) {
  constexpr int kReportsInARow = 3000;
  Settings s;
  s.page = 9;  // the VAT analysis stops before its outstanding items
  set_options(s);
  std::string keys;
  for (int i = 0; i < kReportsInARow; ++i) keys += "4\rXq1";
  keys += kEsc;
  script_start();
  script_type(keys);
  struct Result {
    bool returned = false;
  } result;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 512 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* r) -> void* {
                  static_cast<Result*>(r)->returned = run(extra_reports_menu, "");
                  return nullptr;
                },
                &result),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(result.returned);
  EXPECT_EQ(script_keys_left(), 0);
  size_t quits = 0;
  const std::string out = script_stdout();
  for (size_t at = 0; (at = out.find(" Press a key,Q to Quit\r\n Press a key to continue", at)) !=
                      std::string::npos;
       ++at)
    ++quits;
  EXPECT_EQ(quits, static_cast<size_t>(kReportsInARow));
  EXPECT_EQ(report_state.window, -1);
  EXPECT_LT(w4box_new(0, 0, 1, 1), 10);
}

}  // namespace
}  // namespace extrarep_test
