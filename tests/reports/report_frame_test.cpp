// The report frame: destinations, page stops, the paper-change box, quitting
// and finishing, the dated header and the shared blocks, driven through
// small report bodies written here.
#include <filesystem>
#include <initializer_list>
#include <string>

#include "reports/report_text.h"
#include "tests/reports/report_fixture.h"
#include "toolkit/w4.h"

namespace {

using namespace report_test;

// "\r\n" before each line, as a report that writes every line on the next
// line of the stream produces.
std::string lines(std::initializer_list<std::string> texts) {
  std::string out;
  for (const std::string& t : texts) out += "\r\n" + t;
  return out;
}

std::string numbered(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "\r\n line " + std::to_string(i);
  return out;
}

int g_line_total = 0;
int g_window = -1;

// A report of g_line_total numbered lines, each counted and followed by a
// page check, as the list reports do.
void numbered_lines() {
  report_prologue(1, 0, 23, 79);
  g_window = report_state.window;
  report_start();
  report_state.line_count = 1;
  for (int i = 1; i <= g_line_total; ++i) {
    report_line(1, ("line " + std::to_string(i)).c_str());
    ++report_state.line_count;
    page_check();
  }
  report_finish();
}
void numbered_lines_report() { run_report(numbered_lines); }

const std::string kStop = "\r\n Press return (Q to Quit)";
const std::string kEnd = "\r\n Press return ";

using ReportFrameTest = ReportTest;

TEST_F(ReportFrameTest, PageStopsQuittingAndTheEndOfEachDestination) {
  struct Case {
    const char* name;
    int report_type, page, pause, total;
    std::string keys;
    std::string screen, printer;  // a printer key is read in the paper-change box
  };
  const Case cases[] = {
      {"screen: a stop once the count exceeds the page", 0, 3, 0, 5, "\r\r",
       numbered(1, 3) + kStop + numbered(4, 5) + kEnd, ""},
      {"screen: the pause setting changes nothing", 0, 3, 1, 5, "x\r",
       numbered(1, 3) + kStop + numbered(4, 5) + kEnd, ""},
      {"screen: page 0 stops after every line", 0, 0, 0, 2, "\r\r\r",
       numbered(1, 1) + kStop + numbered(2, 2) + kStop + kEnd, ""},
      {"screen: a negative page too", 0, -5, 0, 1, "\r\r", numbered(1, 1) + kStop + kEnd, ""},
      {"screen: page 23 holds 23 lines", 0, 23, 0, 24, "\r\r",
       numbered(1, 23) + kStop + numbered(24, 24) + kEnd, ""},
      {"screen: Q at a stop ends with the last prompt", 0, 3, 0, 5, "Q\r",
       numbered(1, 3) + kStop + kEnd, ""},
      {"screen: so does q", 0, 3, 0, 5, "q\r", numbered(1, 3) + kStop + kEnd, ""},
      {"screen: a range without lines", 0, 3, 0, 0, "\r", kEnd, ""},
      {"type 2: no stops and no last prompt", 2, 0, 1, 3, "", numbered(1, 3), ""},
      {"type 9 as type 2", 9, 1, 0, 2, "", numbered(1, 2), ""},
      {"printer: a form feed at each full page and at the end", 1, 3, 0, 5, "", "",
       numbered(1, 3) + "\f" + numbered(4, 5) + "\f"},
      {"printer: page 0 feeds after every line", 1, 0, 0, 2, "", "",
       numbered(1, 1) + "\f" + numbered(2, 2) + "\f\f"},
      {"printer: the paper-change box at each break", 1, 3, 1, 7, "\rn", "",
       numbered(1, 3) + "\f" + numbered(4, 6) + "\f" + numbered(7, 7) + "\f"},
      {"printer: Q in the box ends the report", 1, 3, 1, 5, "Q", "", numbered(1, 3) + "\f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s;
    s.report_type = c.report_type;
    s.page = c.page;
    s.pause = c.pause;
    g_line_total = c.total;
    expect_report(numbered_lines_report, s, c.keys, c.screen, c.printer);
    EXPECT_EQ(report_state.window, -1);
    EXPECT_FALSE(w4is_window(g_window)) << "the report window is left behind";
  }
}

TEST_F(ReportFrameTest, PrinterNoticeAndPaperChangeBoxAreOnTheScreen) {
  Settings s;
  s.report_type = 1;
  s.page = 1;
  set_options(s);
  g_line_total = 3;
  EXPECT_TRUE(run_report_keys(numbered_lines_report, "").finished);
  EXPECT_EQ(screen_text(11, 10, 30), "Output to printer .Please wait") << screen_dump();

  s.pause = 1;
  set_options(s);
  // The keys run out in the first box: the screen still shows it.
  const ReportRun r = run_report_keys(numbered_lines_report, "");
  EXPECT_FALSE(r.finished);
  const std::string screen = screen_dump();
  EXPECT_NE(screen.find("Press return to continue... If printing change your paper."),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Coninue or Q Quit"), std::string::npos) << screen;
  EXPECT_EQ(r.printer, numbered(1, 1));
}

// The settings screen comes first, and what is changed there holds for the
// report that follows: here REPTYPE becomes 1 (Modify, Enter past the nine
// fields before it, 1, Exit).
TEST_F(ReportFrameTest, ASettingChangedOnTheSettingsScreenHoldsForTheReport) {
  Settings s;
  s.page = 60;
  set_options(s);
  g_line_total = 2;
  script_start();
  script_type("M" + std::string(9, '\r') + "1X");
  ASSERT_TRUE(LedgerTest::run(numbered_lines_report, ""));
  EXPECT_EQ(script_stdout(), "");
  dos_close_printer();
  EXPECT_EQ(read_file("PRINTER.PRN"), numbered(1, 2) + "\f");
  EXPECT_EQ(report_state.settings.report_type, 1);
}

// The options record cannot be found: every setting reads as 0, so the
// report goes to the screen and stops after every line.
TEST_F(ReportFrameTest, WithoutTheOptionsRecordEverySettingIsZero) {
  Settings s;
  s.report_type = 1;
  set_options(s);
  f4put_int(book_handles.options.option, 2);
  ASSERT_EQ(d4write_record(), 0);
  g_line_total = 1;
  const ReportRun r = run_report_keys(numbered_lines_report, "\r\r");
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.screen, numbered(1, 1) + kStop + kEnd) << readable(r.screen);
  EXPECT_EQ(r.printer, "");
  EXPECT_EQ(report_state.settings.to_account, 0);
}

// The dated header, the owner's block and the date line, with each
// program's widths.
void dated_header() {
  report_prologue(1, 0, 23, 79);
  report_start_dated();
  report_after("Title", 0);
  report_state.current_number = report_state.line_count;
  report_state.previous_number = d4pick_table(-1);
  print_owner_address();
  print_date_line();
  report_finish();
}
void dated_header_report() { run_report(dated_header); }

TEST_F(ReportFrameTest, DatedHeaderOwnerBlockAndDateLine) {
  struct Case {
    const char* name;
    int name_width, lines_after;
    bool select_ledger;
    std::string name_line;
  };
  const Case cases[] = {
      {"the ledger's 15 characters", 15, 4, false, " Plaxon Traders Title"},
      {"a 20-character name area", 20, 5, true, " Plaxon Traders      Title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportProgram program = report_program();
    program.name_width = c.name_width;
    program.lines_after_header = c.lines_after;
    program.select_ledger_after_header = c.select_ledger;
    report_use_program(program);
    Settings s;
    s.report_type = 2;
    s.your_name = "Plaxon Traders";
    s.address = {"1 High Street", "Lowtown", "Midshire", "LT1 2AB"};
    set_options(s);
    const ReportRun r = run_report_keys(dated_header_report, "");
    EXPECT_TRUE(r.finished);
    const std::string pad(29, ' ');
    EXPECT_EQ(r.screen, lines({" Date & Time 05/03/93    14:07:09", c.name_line,
                               pad + " Plaxon Traders ", pad + " 1 High Street       ",
                               pad + " Lowtown             ", pad + " Midshire            ",
                               pad + " LT1 2AB             ", "", " Date        05/03/93"}))
        << readable(r.screen);
    EXPECT_EQ(report_state.current_number, c.lines_after);
    EXPECT_EQ(report_state.previous_number,
              c.select_ledger ? book_handles.ledger_table : book_handles.options_table);
    EXPECT_EQ(d4pick_table(-1), book_handles.ledger_table) << "the owner's block reselects";
  }
}

// Printing starts where the notice ended, row 10, column 40: the next line
// is one line end away, and the current column is reached with blanks.
void at_the_notice() {
  report_prologue(1, 0, 23, 79);
  report_start();
  report_after("here", 0);
  report_line(1, "next");
  report_finish();
}
void at_the_notice_report() { run_report(at_the_notice); }

TEST_F(ReportFrameTest, PrintingStartsWhereTheNoticeEnded) {
  Settings s;
  s.report_type = 1;
  set_options(s);
  const ReportRun r = run_report_keys(at_the_notice_report, "");
  EXPECT_EQ(r.printer, std::string(40, ' ') + "here\r\n next\f") << readable(r.printer);
}

TEST_F(ReportFrameTest, TotalsAndTheZeroBalance) {
  add_postings({{"A1", 100, "19930105", 1, "Goods", 1, 10.0, 1.75, 0, 0, 1, 0},
                {"A2", 100, "19930106", 1, "Cash", 0, 0, 0, 11.75, 0, 1, 0}});
  report_state = ReportState{};
  d4pick_table(book_handles.ledger_table);
  for (int r = d4first_record(); r == 0; r = d4step(1)) add_to_totals();
  for (const MoneyColumns& m : {report_state.account_totals, report_state.report_totals}) {
    EXPECT_DOUBLE_EQ(m.net_received, 10.0);
    EXPECT_DOUBLE_EQ(m.vat_received, 1.75);
    EXPECT_DOUBLE_EQ(m.net_paid, 11.75);
    EXPECT_DOUBLE_EQ(m.vat_paid, 0);
    EXPECT_TRUE(balance_is_zero(m.balance()));
  }
  struct Case {
    double balance;
    bool zero;
  };
  for (const Case& c : {Case{0.001, true}, Case{-0.001, true}, Case{0.0011, false},
                        Case{-0.0011, false}, Case{0.0, true}, Case{0.01, false}})
    EXPECT_EQ(balance_is_zero(c.balance), c.zero) << c.balance;
}

}  // namespace

// A spool that cannot be written (here a directory under its name) is said
// in the error window when the printed report ends, with the reason.
TEST_F(ReportFrameTest, APrinterThatCannotBeWrittenIsSaidOnTheScreen) {
  Settings s;
  s.report_type = 1;
  s.page = 60;
  set_options(s);
  g_line_total = 2;
  std::filesystem::create_directory("PRINTER.PRN");
  script_start();
  script_type(std::string(kLeaveSettings));  // no key for the box: the keys run out in it
  EXPECT_FALSE(LedgerTest::run(numbered_lines_report, ""));
  const std::string screen = screen_dump();
  EXPECT_NE(screen.find("Error Number:"), std::string::npos) << screen;
  EXPECT_NE(screen.find("PRINTER.PRN is a directory: nothing was printed"), std::string::npos)
      << screen;
  std::filesystem::remove("PRINTER.PRN");

  // Printed again once the spool can be written: no error.
  script_start();
  script_type(std::string(kLeaveSettings));
  EXPECT_TRUE(LedgerTest::run(numbered_lines_report, ""));
  dos_close_printer();
  EXPECT_EQ(read_file("PRINTER.PRN"), numbered(1, 2) + "\f");
  EXPECT_EQ(screen_dump().find("Error Number:"), std::string::npos);
}
