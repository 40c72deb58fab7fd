// VAT on the cash basis: whole outputs for a small ledger worked out by hand,
// and which records the period test and the VAT code range take.
#include <string>
#include <vector>

#include "extrarep/vat_cash_reports.h"
#include "tests/extrarep/extrarep_fixture.h"

namespace extrarep_test {
namespace {

// Runs six postings through the two cash-basis VAT reports and compares the output with stored
// streams, lists of references or pieces of text. Each test fills a Settings, whose account range
// serves the analysis as a VAT code range, and passes it to run_with along with a report and its
// scripted keys. Items on accounts 100 and 600 are taken by BANK_REC, their settlement period,
// where 0 means not settled; those on account 1 go by their own period.
class VatCashTest : public ExtraTest {
 protected:
  // A sale of period 3 settled in period 5 by a receipt through the bank, a
  // cash sale of period 3, and two ledger items not settled yet.
  void SetUp() override {
    ExtraTest::SetUp();
    // After the details come the VAT code, net and VAT received, net and VAT paid, and two more
    // values, the last being BANK_REC. REC5 and BNK5 both carry 235.00, INV3's 200.00 + 35.00.
    // CSH3's BANK_REC of 9 lies outside every period range used here, so it can be listed only
    // through its period 3.
    add_postings({{"INV3", 100, "19930310", 3, "Sale March", 5, 200.00, 35.00, 0, 0, 1, 5},
                  {"CSH3", 1, "19930315", 3, "Cash sale", 5, 40.00, 7.00, 0, 0, 1, 9},
                  {"BIL4", 600, "19930402", 4, "Timber", 1, 0, 0, 80.00, 14.00, 40, 0},
                  {"OUT0", 100, "19930405", 4, "Exempt", 0, 50.00, 0, 0, 0, 1, 0},
                  {"REC5", 100, "19930520", 5, "Paid INV3", 0, 0, 0, 235.00, 0, 880, 5},
                  {"BNK5", 1, "19930520", 5, "Smith paid", 0, 235.00, 0, 0, 0, 880, 0}});
  }

  ReportRun run_with(void (*report)(), Settings s, std::string_view keys) {
    s.your_name = "Fenwick Joinery";
    // The report function takes no arguments, so the settings have to be stored before it runs.
    set_options(s);
    return run_report_keys(report, keys);
  }
};

void analysis_item() { run_report(vat_cash_analysis_report); }
void summary_item() { run_report(vat_cash_summary_report); }

TEST_F(VatCashTest, BothReportsPrintTheirHandWorkedLinesOnScreenAndPrinter) {
  struct Case {
    const char* file;
    void (*report)();
    std::string_view screen_keys;  // the analysis stops once before its outstanding items
  };
  const Case cases[] = {{"vat_cash_analysis", analysis_item, "ab"},
                        {"vat_cash_summary", summary_item, "a"}};
  for (const Case& c : cases) {
    Settings s;
    s.from_account = 0;
    s.to_account = 9;
    s.from_period = s.to_period = 5;
    ReportRun r = run_with(c.report, s, c.screen_keys);
    EXPECT_TRUE(r.finished) << c.file;
    expect_stream(r.screen, std::string(c.file) + "_screen.txt");
    // The same ranges go to the printer this time, with no keys scripted, and nothing may reach
    // the screen.
    s.report_type = 1;
    r = run_with(c.report, s, "");
    EXPECT_TRUE(r.finished) << c.file;
    EXPECT_EQ(r.screen, "") << c.file;
    expect_stream(r.printer, std::string(c.file) + "_printer.txt");
  }
}

// The references in a stream, in order, among those of the fixture.
std::vector<std::string> references(const std::string& stream) {
  std::vector<std::string> found;
  size_t at = 0;
  while ((at = stream.find("\r\n ", at)) != std::string::npos) {
    at += 3;
    // A reference counts only two characters after a line's leading blank. Without the fixed
    // column, REC5's details "Paid INV3" would count as a second INV3. The length test keeps a
    // short last line from matching or making compare throw.
    for (const char* ref : {"INV3", "CSH3", "BIL4", "OUT0", "REC5", "BNK5"})
      if (at + 6 <= stream.size() && stream.compare(at + 2, 4, ref) == 0) found.push_back(ref);
  }
  return found;
}

TEST_F(VatCashTest, TheCashBasisTakesSettledLedgerItemsInTheirSettlementPeriod) {
  using Refs = std::vector<std::string>;
  struct Case {
    const char* name;
    int from_code, to_code, from_period, to_period;
    Refs analysed, outstanding;
  };
  // BIL4 was posted before OUT0, but its VAT code is 1 against 0, so it comes second.
  const Refs kOutstanding{"OUT0", "BIL4"};  // always, in VAT code order
  const Case cases[] = {
      {"settled in 5: the invoice and its receipt count in 5", 0, 9, 5, 5,
       {"REC5", "BNK5", "INV3"}, kOutstanding},
      {"period 3: the cash sale, whatever its BANK_REC, and not the invoice", 0, 9, 3, 3,
       {"CSH3"}, kOutstanding},
      {"from period 0 the unsettled ledger items pass", 0, 9, 0, 0, {"OUT0", "BIL4"},
       kOutstanding},
      {"FROM_ACC 1 leaves code 0 out of the first part only", 1, 9, 0, 5,
       {"BIL4", "INV3", "CSH3"}, kOutstanding},
      {"a range that takes nothing", 0, 9, 7, 8, {}, kOutstanding},
  };
  const std::string kSplit = "Outstanding Sales & Purchase Ledger transactions.";
  for (const Case& c : cases) {
    Settings s;
    s.report_type = 2;
    s.from_account = c.from_code;
    s.to_account = c.to_code;
    s.from_period = c.from_period;
    s.to_period = c.to_period;
    const std::string out = run_with(analysis_item, s, "").screen;
    // OUT0 and BIL4 can stand in both parts, as they do for periods 0 to 0, so the stream is cut
    // at the heading and each part is read separately.
    const size_t split = out.find(kSplit);
    ASSERT_NE(split, std::string::npos) << c.name;
    EXPECT_EQ(references(out.substr(0, split)), c.analysed) << c.name << "\n" << readable(out);
    EXPECT_EQ(references(out.substr(split)), c.outstanding) << c.name << "\n" << readable(out);
    if (c.analysed.empty()) {
      // One closing block of zeros before the zero grand totals.
      EXPECT_NE(out.find("         0.00      0.00     0.00       0.00\r\n"
                         "                                         -------- --------- -------- "
                         "----------\r\n Grand Totals                                0.00      0.00"),
                std::string::npos)
          << readable(out);
    }
  }
}

TEST_F(VatCashTest, TheSummaryTakesAnyVatCodeAndMakesNoStop) {
  Settings s;
  s.from_account = 3;
  s.to_account = 3;
  s.from_period = 0;
  s.to_period = 5;
  s.page = 1;
  const ReportRun r = run_with(summary_item, s, "a");
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.screen.find("Q to Quit"), std::string::npos) << readable(r.screen);
  // Codes 0, 1 and 5, each once.
  for (const char* code_line : {"\r\n 0     ", "\r\n 1     ", "\r\n 5     "})
    EXPECT_NE(r.screen.find(code_line), std::string::npos) << code_line << readable(r.screen);
  // All six postings add up here although none has code 3: VAT received 35 + 7 = 42, net received
  // 200 + 40 + 50 + 235 = 525, VAT paid 14, net paid 80 + 235 = 315, then the differences 28 and
  // 210.
  EXPECT_NE(r.screen.find("       42.00    525.00    14.00    315.00      28.00     210.00"),
            std::string::npos)
      << readable(r.screen);
}

TEST_F(VatCashTest, QAtAPageStopEndsTheAnalysis) {
  Settings s;
  s.from_period = 5;
  s.to_period = 5;
  // Puts the stop between REC5 and BNK5, neighbours under code 0, so that a quit there leaves BNK5
  // unprinted.
  s.page = 11;
  // Q answers the page stop and the second key the closing prompt, which still appears after a
  // quit.
  const ReportRun r = run_with(analysis_item, s, "Qa");
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.screen.find("BNK5"), std::string::npos) << readable(r.screen);
  EXPECT_NE(r.screen.find("Paid INV3        5     0.00      0.00     0.00     235.00\r\n"
                          " Press a key,Q to Quit\r\n Press a key to continue"),
            std::string::npos)
      << readable(r.screen);
}

}  // namespace
}  // namespace extrarep_test
