// The ledger's account and list reports over the small books, each in its
// screen and its printer form, against the outputs worked out from their
// layouts (tests/reports/expected/), and their edge cases: ranges, quitting
// at each kind of stop, the report types.
#include <string>

#include "ledger/report_actions.h"
#include "tests/reports/small_books.h"

namespace {

using namespace report_test;

class LedgerReportsTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    add_small_books();
  }
};

struct Layout {
  const char* name;
  void (*action)();
  Settings settings;
  std::string keys;
  const char* screen;   // expected file of handle 1, or nullptr for nothing
  const char* printer;  // expected file of PRINTER.PRN, or nullptr for nothing
};

Settings with(Settings s, int report_type, int page, int pause = 0, int print_address = 0) {
  s.report_type = report_type;
  s.page = page;
  s.pause = pause;
  s.print_address = print_address;
  return s;
}

Settings periods(Settings s, int from, int to) {
  s.from_period = from;
  s.to_period = to;
  return s;
}

TEST_F(LedgerReportsTest, EachReportPrintsItsLayout) {
  const Settings owner = owner_settings();
  const Layout layouts[] = {
      // A key before each of the four statements, and at the end.
      {"statements on the screen", statements_report, with(owner, 0, 23), "\r\r\r\r\r",
       "statements_screen.txt", nullptr},
      // The paper-change box before the second, third and fourth statements.
      {"statements on the printer", statements_report, with(owner, 1, 60, 1, 1), "\r\r\r",
       nullptr, "statements_printer.txt"},
      // Six sections, a page stop after the third item of 100 and of 500, the end.
      {"account history on the screen", account_history_report, with(owner, 0, 9),
       std::string(9, '\r'), "history_screen.txt", nullptr},
      {"account history on the printer", account_history_report, with(owner, 1, 60, 0, 1), "",
       nullptr, "history_printer.txt"},
      {"transactions by reference on the screen", transactions_by_reference_report,
       periods(with(owner, 0, 8), 1, 2), "\r\r\r", "transactions_screen.txt", nullptr},
      {"transactions by reference on the printer", transactions_by_reference_report,
       periods(with(owner, 1, 8), 1, 2), "", nullptr, "transactions_printer.txt"},
      {"names by name on the screen", names_by_name_report, with(owner, 0, 23), "\r",
       "names_by_name_screen.txt", nullptr},
      {"names by number on the screen", names_by_number_report, with(owner, 0, 8), "\r\r\r",
       "names_by_number_screen.txt", nullptr},
      {"names by number on the printer", names_by_number_report, with(owner, 1, 8), "",
       nullptr, "names_by_number_printer.txt"},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    set_options(l.settings);
    const ReportRun r = run_report_keys(l.action, l.keys);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(script_keys_left(), 0);
    if (l.screen)
      EXPECT_STREAM(r.screen, l.screen);
    else
      EXPECT_EQ(r.screen, "");
    if (l.printer)
      EXPECT_STREAM(r.printer, l.printer);
    else
      EXPECT_EQ(r.printer, "");
  }
}

}  // namespace
