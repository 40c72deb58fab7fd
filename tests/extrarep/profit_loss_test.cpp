// The profit and loss account and balance sheet: whole outputs of small
// ledgers worked out by hand, the lines that come and go with their
// figures, and a large demo ledger checked against sums that Python's dbf
// module makes from the table itself.
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "extrarep/profit_loss.h"
#include "tests/extrarep/extrarep_fixture.h"

namespace extrarep_test {
namespace {

// Keys for the five stops on the screen.
constexpr std::string_view kFiveStops = "abcde";

// The stream's lines without their line ends.
std::vector<std::string> stream_lines(const std::string& stream) {
  std::vector<std::string> out;
  std::string line;
  for (char c : stream) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else if (c != '\r' && c != '\f') {
      line += c;
    }
  }
  out.push_back(line);
  return out;
}

// The last word of the first line that begins with `label` (after its
// leading blanks), or of the line after it when `next_line`; nothing when
// no line has the label.
std::optional<std::string> figure(const std::string& stream, const std::string& label,
                                  bool next_line = false) {
  const std::vector<std::string> lines = stream_lines(stream);
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t at = lines[i].find(label);
    if (at == std::string::npos || lines[i].find_first_not_of(' ') < at) continue;
    const std::string& shown = next_line && i + 1 < lines.size() ? lines[i + 1] : lines[i];
    std::istringstream words(shown.substr(next_line ? 0 : at + label.size()));
    std::string word, last;
    while (words >> word) last = word;
    return last;
  }
  return std::nullopt;
}

class ProfitLossTest : public ExtraTest {};

TEST_F(ProfitLossTest, ASaleToASalesLedgerAccountPrintsTheWorkedFigures) {
  add_postings({{"INV1", 100, "19930301", 1, "Sale", 5, 200.00, 35.00, 0, 0, 1, 0}});
  for (int type : {0, 1}) {
    Settings s;
    s.report_type = type;
    s.your_name = "Fenwick Joinery";
    set_options(s);
    const ReportRun r = run_extra<profit_loss_report>(type == 0 ? kFiveStops : "");
    EXPECT_TRUE(r.finished) << "type " << type;
    if (type == 0) {
      expect_stream(r.screen, "profit_loss_sale_screen.txt");
      EXPECT_EQ(r.printer, "");
    } else {
      expect_stream(r.printer, "profit_loss_sale_printer.txt");
      EXPECT_EQ(r.screen, "");
    }
  }
}

TEST_F(ProfitLossTest, AnEmptyLedgerPrintsTheWholeLayoutWithZeros) {
  Settings s;
  s.your_name = "Fenwick Joinery";
  set_options(s);
  const ReportRun r = run_extra<profit_loss_report>(kFiveStops);
  EXPECT_TRUE(r.finished);
  expect_stream(r.screen, "profit_loss_empty_screen.txt");
}

// "q" is no quit key at these stops: the report runs on to its end.
TEST_F(ProfitLossTest, EveryStopTakesAnyKeyAndTypeTwoMakesNone) {
  Settings s;
  set_options(s);
  ReportRun r = run_extra<profit_loss_report>("qqqqq");
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(figure(r.screen, "Net -Profit (+Loss) for period", true), "0");

  s.report_type = 2;
  set_options(s);
  r = run_extra<profit_loss_report>();
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.screen.find("Press a Key"), std::string::npos) << readable(r.screen);
  EXPECT_EQ(r.screen.find("Please wait"), std::string::npos);
  EXPECT_EQ(r.screen.find('\f'), std::string::npos);
  EXPECT_EQ(stream_lines(r.screen).back(), " .");
}

TEST_F(ProfitLossTest, LinesComeAndGoWithTheirFigures) {
  struct Case {
    const char* name;
    std::vector<Posting> postings;
    // Label, figure expected (nullopt: the line is left out), on the next line.
    std::vector<std::tuple<const char*, std::optional<std::string>, bool>> lines;
  };
  const Case cases[] = {
      {"an overdrawn bank moves to the liabilities",
       {{"P1", 5, "", 1, "Rent", 0, 0, 0, 300.00, 0, 140, 0}},
       {{" Bank Balances", std::nullopt, false},
        {" Bank Overdrafts", "-300", false},
        {" Business Premises Costs etc", "300", false},
        {" Net -Profit (+Loss) for period", "300", true},
        {" Net Current Assets(-Liabilities)", "-300", false}}},
      {"codes outside the chart are suspense items; every period counts",
       {{"S1", 5, "", 0, "a", 0, 10.00, 0, 0, 0, 0, 0},
        {"S2", 5, "", 13, "b", 0, 20.00, 0, 0, 0, 450, 0},
        {"S3", 5, "", -1, "c", 0, 40.00, 0, 0, 0, -5, 0},
        {"S4", 5, "", 99, "d", 0, 80.00, 0, 0, 0, 950, 0}},
       {{" Suspense Items allocated Incorrectly", "-150", false},
        {" Bank Balances", "150", false},
        {" Net Current Assets(-Liabilities)", "150", false}}},
      {"contra codes that do not net to 0 are shown as an error",
       {{"C1", 5, "", 1, "contra", 0, 12.40, 0, 0, 0, 885, 0}},
       {{" Contra Accounts ERROR see 880-899", "-12", false},
        {" Suspense Items allocated Incorrectly", std::nullopt, false}}},
      {"purchase ledger and drawings",
       {{"B1", 600, "", 2, "Bill", 1, 0, 0, 100.00, 17.50, 40, 0},
        {"D1", 5, "", 2, "Drawn", 0, 0, 0, 50.00, 0, 860, 0}},
       {{" Trade Creditors", "-118", false},
        {" VAT", "18", false},
        {" Purchases", "100", false},
        {" Drawings", "50", false},
        {" Other Costs 2", std::nullopt, false},
        {" Opening Balances", std::nullopt, false}}},
      // Summed as doubles in record order, 0.10 + 0.20 - 0.30 leaves 5.6e-17
      // and 0.15 + 1.20 + 0.15 falls short of 1.50: the sums are exact.
      {"a band that cancels out exactly is left out",
       {{"O1", 5, "", 1, "a", 0, 0, 0, 0.10, 0, 620, 0},
        {"O2", 5, "", 1, "b", 0, 0, 0, 0.20, 0, 620, 0},
        {"O3", 5, "", 1, "c", 0, 0.30, 0, 0, 0, 620, 0}},
       {{" Other Debtors", std::nullopt, false}, {" Bank Balances", "0", false}}},
      {"a total of exactly half a pound rounds away from zero",
       {{"H1", 5, "", 1, "a", 0, 0.15, 0, 0, 0, 1, 0},
        {"H2", 5, "", 1, "b", 0, 1.20, 0, 0, 0, 1, 0},
        {"H3", 5, "", 1, "c", 0, 0.15, 0, 0, 0, 1, 0}},
       {{" Sales", "-2", true}, {" Bank Balances", "2", false}}},
  };
  for (const Case& c : cases) {
    fresh_books();
    for (const Posting& p : c.postings) add_postings({p});
    Settings s;
    s.report_type = 2;
    set_options(s);
    const ReportRun r = run_extra<profit_loss_report>();
    ASSERT_TRUE(r.finished) << c.name;
    for (const auto& [label, want, next_line] : c.lines)
      EXPECT_EQ(figure(r.screen, label, next_line), want)
          << c.name << ": " << label << "\n"
          << readable(r.screen);
  }
}

// The figures a dbf module reading of the table gives (see the script).
std::map<std::string, std::string> sums_from_the_table(const fs::path& dir) {
  const ProgramRun run = run_program(
      "cd " + shell_quoted(dir.string()) + " && /usr/bin/python3 " +
      shell_quoted(source_file("tests/extrarep/balance_sheet_sums.py")));
  EXPECT_EQ(run.status, 0) << run.out;
  std::map<std::string, std::string> out;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t bar = line.find('|');
    if (bar != std::string::npos) out[line.substr(0, bar)] = line.substr(bar + 1);
  }
  return out;
}

TEST_F(ProfitLossTest, ALargeDemoLedgerBalancesAndAgreesWithTheTable) {
  d4close_every();
  const fs::path dir = books_.dir() / "demo";
  const ProgramRun made = run_program(shell_quoted(built_program("tools/books")) + " demo " +
                                      shell_quoted(dir.string()) + " --postings 20000");
  ASSERT_EQ(made.status, 0) << made.out;
  fs::current_path(dir);
  reopen_as_extrarep();
  Settings s;
  s.report_type = 2;
  set_options(s);
  const ReportRun r = run_extra<profit_loss_report>();
  ASSERT_TRUE(r.finished);
  d4close_every();

  // Net assets stand on the line above the first double rule, the capital
  // side's total above the second.
  const std::vector<std::string> lines = stream_lines(r.screen);
  std::vector<std::string> above_double_rules;
  for (size_t i = 1; i < lines.size(); ++i)
    if (lines[i] == std::string(60, ' ') + "==========") {
      std::istringstream words(lines[i - 1]);
      std::string v;
      words >> v;
      above_double_rules.push_back(v);
    }
  ASSERT_GE(above_double_rules.size(), 2u) << readable(r.screen);
  const std::string assets = above_double_rules[0], capital = above_double_rules[1];
  EXPECT_EQ(std::stol(assets) + std::stol(capital), 0) << readable(r.screen);
  EXPECT_NE(std::stol(assets), 0);

  const std::map<std::string, std::string> want = sums_from_the_table(dir);
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(assets, want.at("net assets"));
  EXPECT_EQ(capital, want.at("capital side"));
  const std::pair<const char*, const char*> labelled[] = {
      {" Debtors Less Bad Debt Provisions", "debtors"},
      {" Trade Creditors", "creditors"},
      {" VAT", "vat"},
      {" Profit & Loss for the period", "profit"},
      {" Gross Profit", "gross profit"},
      {" Fixtures, Fittings & Equipment ", "fixtures"},
  };
  for (const auto& [label, key] : labelled)
    EXPECT_EQ(figure(r.screen, label), want.at(key)) << label;
  const std::string bank = want.at("bank");
  EXPECT_EQ(figure(r.screen, bank[0] == '-' ? " Bank Overdrafts" : " Bank Balances"), bank);
}

}  // namespace
}  // namespace extrarep_test
