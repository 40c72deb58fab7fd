// The monthly aged analyses: whole outputs on the screen and the printer for
// a small ledger worked out by hand, and the edges of the period columns,
// the account range and the reconciliation check.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "extrarep/aged_analyses.h"
#include "tests/extrarep/extrarep_fixture.h"

namespace extrarep_test {
namespace {

class AgedTest : public ExtraTest {
 protected:
  // Sales on nominal 1 to account 100 (one settled by a receipt through the
  // bank, contra 880) and to 101 (which has no name and whose settled items
  // leave 0.50), a bill of PERIOD 14 from 600, equipment paid from the bank.
  void SetUp() override {
    ExtraTest::SetUp();
    add_names({{"Sales", 0, 1},
               {"Purchases", 0, 40},
               {"Equipment", 0, 500},
               {"Bank", 1, 0},
               {"Smith & Co", 100, 0},
               {"Jones Ltd", 600, 0}});
    add_postings({{"INV1", 100, "19930104", 1, "Sale one", 5, 100.00, 17.50, 0, 0, 1, 0},
                  {"INV2", 100, "19930302", 3, "Sale two", 5, 200.00, 35.00, 0, 0, 1, 5},
                  {"REC2", 100, "19930503", 5, "Paid two", 0, 0, 0, 235.00, 0, 880, 5},
                  {"BNK2", 1, "19930503", 5, "Smith paid", 0, 235.00, 0, 0, 0, 880, 0},
                  {"BILL", 600, "19930120", 14, "Timber", 1, 0, 0, 40.00, 7.00, 40, 0},
                  {"FIX1", 1, "19921215", 12, "Saw bench", 1, 0, 0, 300.00, 52.50, 500, 0},
                  {"INV3", 101, "19930210", 2, "Sale three", 5, 10.00, 0, 0, 0, 1, 0},
                  {"INV4", 101, "19930211", 2, "Sale four", 5, 0.50, 0, 0, 0, 1, 4}});
  }

  ReportRun run_type(void (*report)(), int type, std::string_view keys, Settings s = {}) {
    s.report_type = type;
    s.your_name = "Fenwick Joinery";
    set_options(s);
    script_start();
    return run_report_keys(report, keys);
  }
};

void nominal_item() { run_report(aged_nominal_report); }
void account_item() { run_report(aged_account_report); }
void vat_item() { run_report(aged_vat_report); }

TEST_F(AgedTest, EachAnalysisPrintsItsHandWorkedLinesOnScreenAndPrinter) {
  struct Case {
    const char* file;
    void (*report)();
    std::string_view screen_keys;  // a page stop of the nominal analysis, the last key
  };
  const Case cases[] = {{"aged_nominal", nominal_item, "ab"},
                        {"aged_accounts", account_item, "a"},
                        {"aged_vat", vat_item, "a"}};
  for (const Case& c : cases) {
    ReportRun r = run_type(c.report, 0, c.screen_keys);
    EXPECT_TRUE(r.finished) << c.file;
    expect_stream(r.screen, std::string(c.file) + "_screen.txt");
    r = run_type(c.report, 1, "");
    EXPECT_TRUE(r.finished) << c.file;
    EXPECT_EQ(r.screen, "") << c.file;
    expect_stream(r.printer, std::string(c.file) + "_printer.txt");
  }
}

// One past the rightmost character, blanks aside, of any line of the stream.
size_t widest_line(const std::string& stream) {
  size_t widest = 0, length = 0;
  for (char c : stream) {
    if (c == '\r' || c == '\n' || c == '\f') {
      length = 0;
      continue;
    }
    ++length;
    if (c != ' ') widest = std::max(widest, length);
  }
  return widest;
}

TEST_F(AgedTest, TheScreenFormEndsAtColumn78AndThePrinterFormAt120) {
  for (void (*report)() : {nominal_item, account_item, vat_item}) {
    EXPECT_EQ(widest_line(run_type(report, 0, "abc").screen), 79u);
    EXPECT_EQ(widest_line(run_type(report, 1, "").printer), 121u);
    // Any other type: no period columns at all.
    EXPECT_LE(widest_line(run_type(report, 2, "").screen), 79u);
  }
}

TEST_F(AgedTest, PeriodsOutsideZeroToTwelveGoToTheLastColumnAndAnEmptySectionKeepsItsLines) {
  fresh_books();
  add_names({{"Sales", 0, 1}});
  add_postings({{"A", 100, "", 13, "", 5, 1.00, 0, 0, 0, 1, 0},
                {"B", 100, "", 99, "", 5, 2.00, 0, 0, 0, 1, 0},
                {"C", 100, "", -1, "", 5, 4.00, 0, 0, 0, 1, 0},
                {"D", 100, "", 12, "", 5, 8.00, 0, 0, 0, 1, 0},
                {"E", 100, "", 0, "", 5, 16.00, 0, 0, 0, 1, 0}});
  const std::string printed = run_type(nominal_item, 1, "").printer;
  EXPECT_NE(printed.find("\r\n   1 Sales                        -31    -16      0      0      0"
                         "      0      0      0      0      0      0      0    -15"),
            std::string::npos)
      << readable(printed);
  const std::string shown = run_type(nominal_item, 0, "ab").screen;
  EXPECT_NE(shown.find("\r\n   1 Sales                        -31    -16      0      0      0"
                       "      0    -15"),
            std::string::npos)
      << readable(shown);
  // No code from 500 to 999: the second section still has its headings and
  // a zero total, but no code line.
  const size_t second = shown.find(" NOMINAL LEDGER BALANCES ", shown.find("Net Total(s)"));
  ASSERT_NE(second, std::string::npos) << readable(shown);
  EXPECT_NE(shown.find("\r\n ---- --------------- ------- ------- ------ ------ ------ ------ "
                       "------ ------\r\n Net Total(s)               0              0      0"
                       "      0      0      0      0\r\n",
                       second),
            std::string::npos)
      << readable(shown);
}

TEST_F(AgedTest, TheAccountRangeAndTheReconciliationCheck) {
  struct Case {
    const char* name;
    int from, to;
    std::vector<std::string> present, absent;
  };
  const Case cases[] = {
      {"a seek from the account before the range", 101, 999,
       {"   0 Not Found", "The above account does not reconcile", " 600 Jones Ltd"},
       {"   1 Bank", " 100 Smith"}},
      {"FROM_ACC 1 makes no seek", 1, 100, {"   1 Bank", " 100 Smith"}, {"Not Found", "600"}},
      {"cashbooks get no reconciliation test", 0, 99, {"   1 Bank"}, {"reconcile"}},
      {"FROM_ACC above TO_ACC: no line, zero totals", 600, 100,
       {" Net Total(s)               0"}, {"Bank", "Smith", "Jones", "Not Found"}},
  };
  for (const Case& c : cases) {
    Settings s;
    s.from_account = c.from;
    s.to_account = c.to;
    const std::string out = run_type(account_item, 2, "", s).screen;
    for (const std::string& text : c.present)
      EXPECT_NE(out.find(text), std::string::npos) << c.name << ": " << text << "\n"
                                                   << readable(out);
    for (const std::string& text : c.absent)
      EXPECT_EQ(out.find(text), std::string::npos) << c.name << ": " << text << "\n"
                                                   << readable(out);
  }
}

// An account whose outstanding items cancel out has no line, even when its
// settled items do not.
TEST_F(AgedTest, AnAccountWithNothingOutstandingHasNoLine) {
  add_postings({{"P1", 101, "", 3, "Paid three", 0, 0, 0, 10.00, 0, 880, 0}});
  const std::string out = run_type(account_item, 2, "").screen;
  EXPECT_EQ(out.find("Not Found"), std::string::npos) << readable(out);
  EXPECT_EQ(out.find("reconcile"), std::string::npos) << readable(out);
}

// A printed line between line ends: `items` placed at their columns, and
// the twelve period columns from column 38 (6 wide, a blank between) when
// `periods` are given.
std::string printed_line(std::vector<std::pair<size_t, std::string>> items,
                         std::vector<std::string> periods = {}) {
  for (size_t p = 0; p < periods.size(); ++p)
    items.push_back({38 + 7 * p, std::string(6 - periods[p].size(), ' ') + periods[p]});
  std::string line;
  for (const auto& [column, text] : items) {
    line.resize(column, ' ');
    line += text;
  }
  return "\r\n" + line + "\r\n";
}

// 0.15 + 1.20 + 0.15, summed as doubles in record order, falls short of 1.50
// and would print 1: each analysis sums exactly, so a group's balance, its
// period column and the totals of exactly 1.50 round away from zero.
TEST_F(AgedTest, ExactSumsRoundAHalfPoundAwayFromZero) {
  const std::vector<std::string> third = {"0", "0", "2", "0", "0", "0",
                                          "0", "0", "0", "0", "0", "0"};
  auto right = [](const char* text, size_t width) {
    return std::string(width - std::strlen(text), ' ') + text;
  };
  struct Case {
    const char* name;
    void (*report)();
    std::vector<Posting> postings;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"nominal code, its period and the totals", nominal_item,
       {{"A", 600, "", 3, "", 1, 0, 0, 0.15, 0.15, 40, 0},
        {"B", 600, "", 3, "", 1, 0, 0, 1.20, 1.20, 40, 0},
        {"C", 600, "", 3, "", 1, 0, 0, 0.15, 0.15, 40, 0}},
       {printed_line({{1, " 40"}, {5, "Purchases"}, {22, right("2", 7)}}, third),
        printed_line({{1, "Net Total(s)"}, {22, right("2", 7)}}, third),
        printed_line({{1, "Total VAT Paid"}, {22, right("2", 7)}}),
        printed_line({{1, "Net Total"}, {23, right("3", 7)}})}},
      {"account in the credit column", account_item,
       {{"A", 600, "", 3, "", 1, 0, 0, 0.15, 0, 40, 0},
        {"B", 600, "", 3, "", 1, 0, 0, 1.20, 0, 40, 0},
        {"C", 600, "", 3, "", 1, 0, 0, 0.15, 0, 40, 0}},
       {printed_line({{1, "600"}, {5, "Jones Ltd"}, {30, right("-2", 7)}},
                     {"0", "0", "-2", "0", "0", "0", "0", "0", "0", "0", "0", "0"})}},
      {"VAT code", vat_item,
       {{"A", 600, "", 3, "", 1, 0, 0, 0, 0.15, 40, 0},
        {"B", 600, "", 3, "", 1, 0, 0, 0, 1.20, 40, 0},
        {"C", 600, "", 3, "", 1, 0, 0, 0, 0.15, 40, 0}},
       {printed_line({{1, "1"}, {22, right("2", 7)}}, third)}},
  };
  for (const Case& c : cases) {
    fresh_books();
    add_names({{"Purchases", 0, 40}, {"Jones Ltd", 600, 0}});
    for (const Posting& p : c.postings) add_postings({p});
    const std::string printed = run_type(c.report, 1, "").printer;
    for (const std::string& line : c.lines)
      EXPECT_NE(printed.find(line), std::string::npos) << c.name << ": " << readable(line) << "\n"
                                                       << readable(printed);
  }
}

TEST_F(AgedTest, QAtAPageStopEndsTheReport) {
  Settings s;
  s.page = 13;
  const ReportRun r = run_type(nominal_item, 0, "qa", s);
  EXPECT_TRUE(r.finished);
  const std::string out = r.screen;
  EXPECT_NE(out.find("Press a key,Q to Quit\r\n Press a key to continue"), std::string::npos)
      << readable(out);
  EXPECT_EQ(out.find("Purchases"), std::string::npos) << readable(out);
}

}  // namespace
}  // namespace extrarep_test
