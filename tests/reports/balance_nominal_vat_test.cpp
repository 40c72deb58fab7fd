// The balance, nominal and VAT-by-invoice reports on the small books: each
// report's whole stream, on the console and in the printer spool, against
// the layout written out in tests/reports/expected/; page stops, quitting,
// ranges that take nothing, and the bands of the trial balance.
#include <span>
#include <string>
#include <vector>

#include "ledger/report_actions.h"
#include "tests/reports/balance_books.h"

namespace {

using namespace report_test;

struct Case {
  const char* name;
  void (*report)();
  Settings settings;
  std::string keys;      // typed after the settings screen is left
  const char* expected;  // file in tests/reports/expected/
};

constexpr int kScreen = 0, kPrinter = 1, kPlain = 2;

// A posting of one amount on one side, for the cases that need a few more.
Posting credit(int account, double amount, int nominal) {
  return {"X", account, "19930305", 3, "Extra", 0, 0, 0, amount, 0, nominal, 0};
}
Posting debit(int account, double amount, int nominal) {
  return {"X", account, "19930305", 3, "Extra", 0, amount, 0, 0, 0, nominal, 0};
}

class BalanceNominalVatTest : public BalanceBooksTest {
 protected:
  static void run_cases(std::span<const Case> cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The report goes to one destination; the other stays empty.
      const std::string expected = expected_stream(c.expected);
      const bool printer = c.settings.report_type == kPrinter;
      expect_report(c.report, c.settings, c.keys, printer ? "" : expected, printer ? expected : "");
      EXPECT_EQ(report_state.window, -1);
    }
  }
};

TEST_F(BalanceNominalVatTest, WholeStreamsFollowTheLayout) {
  const std::string k4(4, '\r');
  const Case cases[] = {
      // Every report in full, on the screen (no stop before the end) and on the printer.
      {"account balances, screen", account_balances_report, with(kScreen, 99), k4,
       "account_balances.screen.txt"},
      {"account balances, printer", account_balances_report, with(kPrinter, 99), "",
       "account_balances.printer.txt"},
      {"trial balance, screen", trial_balance_report, with(kScreen, 99), "\r",
       "trial_balance.screen.txt"},
      {"trial balance, printer", trial_balance_report, with(kPrinter, 99), "",
       "trial_balance.printer.txt"},
      {"selected balances 100 to 500, screen", selected_balances_report,
       with(kScreen, 99, 100, 500), "\r", "selected_balances.screen.txt"},
      {"selected balances 100 to 500, printer", selected_balances_report,
       with(kPrinter, 99, 100, 500), "", "selected_balances.printer.txt"},
      {"nominal analysis, screen", nominal_analysis_report, with(kScreen, 99), "\r",
       "nominal_analysis.screen.txt"},
      {"nominal analysis with VAT columns, printer", nominal_analysis_report, with(kPrinter, 99),
       "", "nominal_analysis.printer.txt"},
      {"nominal summary, screen", nominal_summary_report, with(kScreen, 99, 20, 30), "\r",
       "nominal_summary.screen.txt"},
      {"nominal summary, printer", nominal_summary_report, with(kPrinter, 99), "",
       "nominal_summary.printer.txt"},
      {"VAT analysis of codes 1 to 9, periods 1 to 2, screen", vat_analysis_report,
       with(kScreen, 99, 1, 9, 1, 2), "\r", "vat_analysis.screen.txt"},
      {"VAT analysis of every code, printer", vat_analysis_report, with(kPrinter, 99), "",
       "vat_analysis.printer.txt"},
      {"VAT summary of periods 2 to 3, screen", vat_summary_report, with(kScreen, 99, 0, 0, 2, 3),
       "\r", "vat_summary.screen.txt"},
      {"VAT summary, printer", vat_summary_report, with(kPrinter, 99), "",
       "vat_summary.printer.txt"},

      // Page stops and quitting.
      {"page 0 on the screen: a stop at every check", selected_balances_report,
       with(kScreen, 0, 1, 1), std::string(7, '\r'), "selected_balances.page0.txt"},
      {"page 23 on the screen: the 23rd line still on the page", nominal_analysis_report,
       with(kScreen, 23), "\r\r", "nominal_analysis.page23.txt"},
      {"Q at a page stop ends with the last prompt", vat_analysis_report, with(kScreen, 8), "Q\r",
       "vat_analysis.quit.txt"},
      {"page 0 on the printer with the paper-change box, Q in it", trial_balance_report,
       with(kPrinter, 0, 0, 999, 0, 99, 1), "\r\rQ", "trial_balance.pause_quit.prn.txt"},
      {"a break inside a line of the summary", nominal_summary_report, with(kPrinter, 8), "",
       "nominal_summary.break.prn.txt"},
      {"account balances with page stops", account_balances_report, with(kScreen, 10),
       std::string(5, '\r'), "account_balances.page10.txt"},
      {"type 2 with page 0: no stop of any kind", account_balances_report, with(kPlain, 0), "",
       "account_balances.plain.txt"},

      // Ranges.
      {"selected balances, from above to", selected_balances_report, with(kPlain, 23, 500, 100), "",
       "selected_balances.reversed.txt"},
      {"selected balances, a range without records", selected_balances_report,
       with(kPlain, 23, 600, 900), "", "selected_balances.empty.txt"},
      {"nominal analysis, a range without records", nominal_analysis_report,
       with(kPlain, 23, 40, 800), "", "nominal_analysis.empty.txt"},
      {"VAT analysis, periods without records", vat_analysis_report, with(kPlain, 23, 0, 9, 7, 9),
       "", "vat_analysis.empty.txt"},
      {"VAT summary, from above to", vat_summary_report, with(kPlain, 23, 0, 9, 3, 1), "",
       "vat_summary.empty.txt"},

  };
  run_cases(cases);
}

// On the screen the report scrolls up the 80x25 screen: while it waits at
// its last prompt, the prompt is the last text on the screen, with the end
// of the report right above it.
TEST_F(BalanceNominalVatTest, TheScreenShowsTheReportAboveItsLastPrompt) {
  set_options(with(kScreen, 99));
  EXPECT_FALSE(run_report_keys(trial_balance_report, "").finished) << "waits at the end";
  int last = 24;
  while (last > 0 && screen_row(last).find_first_not_of(' ') == std::string::npos) --last;
  ASSERT_GE(last, 2) << screen_dump();
  EXPECT_EQ(screen_row(last).substr(0, 14), " Press return ") << screen_dump();
  EXPECT_EQ(screen_row(last - 1).substr(0, 47), "                           ========= ========= ")
      << screen_dump();
  EXPECT_EQ(screen_row(last - 2).substr(0, 46), " Totals                       188.00    188.00")
      << screen_dump();
}

// A negative bank sum goes to the credit column as a positive amount, a
// negative sales sum (account 500 among the sales here) stays in the debit
// column, and a negative account is in no band; Account Balances lists that
// account first, among the cash books. A balance within 0.001 of nothing
// has no line in the Trial Balance or the Selected Account Balances.
TEST_F(BalanceNominalVatTest, TrialBalanceBandsNegativeAccountsAndNilBalances) {
  add_postings({credit(1, 100.00, 882), credit(500, 100.00, 20), debit(-5, 7.00, 20)});
  // Account 300 and nominal 40 balance to a few 1e-17 in doubles: no line of
  // their own where a balance of nothing prints none.
  add_postings({debit(300, 0.10, 40), debit(300, 0.20, 40), credit(300, 0.30, 40)});
  const Case cases[] = {
      {"trial balance bands", trial_balance_report, with(kPlain, 23), "",
       "trial_balance.bands.txt"},
      {"account balances with a negative account", account_balances_report, with(kPlain, 23), "",
       "account_balances.negative.txt"},
      {"selected balances without the nil balance", selected_balances_report,
       with(kPlain, 23, 100, 499), "", "selected_balances.nil.txt"},
  };
  run_cases(cases);
}

}  // namespace
