// The report frame shared by the ledger program and extrarep: the settings
// read from the options record, the report window and its destination (the
// console stream or the printer), the dated header, page stops, the
// paper-change box, and the way every report ends.
//
// A report is a plain function (its body) run by run_report. Its output goes
// into the report window, whose row and column writes become line ends,
// blanks and form feeds on DOS handle 1 (REPTYPE 0 and any value other than
// 1) or handle 4, the printer (REPTYPE 1). report_finish ends the report and
// unwinds straight back to run_report, so a body never continues after it.
//
// What differs between the two programs (texts, widths, the settings screen)
// is a ReportProgram, installed once at start-up by report_use_program.
// REQUIRES: book_handles (data/book_handles.h) filled by the program's
// start-up before the first report.
#pragma once

#include <string>

#include "reports/money_columns.h"

struct ReportSettings {  // read from the options record by report_start / report_start_dated
  int from_account = 0, to_account = 0, from_period = 0, to_period = 0;
  int page = 0, pause = 0, report_type = 0, print_address = 0;
  std::string your_name;  // YOURN as stored
};

struct ReportState {  // one for the whole program
  ReportSettings settings;
  int line_count = 0;
  MoneyColumns account_totals, report_totals;
  int group_count = 0, current_number = 0, previous_number = 0;
  int window = -1;  // the report window, -1 none
};

inline ReportState report_state;

// REPTYPE values with a meaning of their own; any other value is the screen
// without stops.
constexpr int kReportToScreen = 0;
constexpr int kReportToPrinter = 1;

struct ReportProgram {
  const char* printer_notice = "";    // written at row 10, column 10 before printing
  int name_width = 15;                // YOURN's area on the dated header
  int lines_after_header = 4;         // line_count after the dated header
  bool select_ledger_after_header = false;
  const char* page_prompt = "";       // the screen's page stop
  const char* pause_title = "";       // the paper-change box
  const char* pause_line = "";
  const char* finish_prompt = "";     // the screen's last line
  void (*settings_screen)() = nullptr;
  // The prologue takes down and disposes of the menu window before the
  // settings screen (which takes down the current window again itself).
  bool take_down_menu_first = false;
};

void report_use_program(const ReportProgram& program);
const ReportProgram& report_program();

// Runs one report body; returns when the report has finished (through
// report_finish, or when the body returns, which finishes it the same way).
// Nothing of the body stays on the stack, so any number of reports in a row
// runs in constant stack.
void run_report(void (*body)());

// The prologue: the menu window taken down (where the program asks for it),
// the program's settings screen, the whole screen cleared, and the report
// window created with these corners and made current.
void report_prologue(int top, int left, int bottom, int right);

// Reads the settings from the options record (all 0 without one) and binds
// the report window to its destination; on the printer the notice goes to
// the screen first and printing starts where it ended (row 10, column 40).
void report_start();
// report_start, then "Date & Time ", the date and the time on the next
// line, YOURN in the program's name width on the line after, line_count as
// the program says (and the ledger table selected where it says so).
void report_start_dated();
// When line_count exceeds PAGE: the screen's page stop, or on the printer
// the paper-change box (PAUSE 1) and a form feed; line_count becomes 1.
void page_check();
// The paper-change box; "q" or "Q" ends the report, else line_count is 1.
void printer_pause();
// The last prompt (screen) or form feed (printer), the report window taken
// down and disposed of; never returns into the report.
// REQUIRES: called from within a body run by run_report.
[[noreturn]] void report_finish();
// YOURN and ADD1 to ADD4 at column 30 of the next five lines; selects the
// ledger table again.
void print_owner_address();
// "Date " at column 1 two lines down, today's date at column 13.
void print_date_line();
void add_to_totals();  // the current ledger record into both totals
void add_to_totals(const MoneyColumns& money);  // money already read from it

// True while the report goes to the screen and stops there (REPTYPE 0), or
// goes to the printer (REPTYPE 1).
bool report_to_screen();
bool report_to_printer();

// A screen stop: `prompt` at column 1 of the next line, then one key read
// without echo; "q" or "Q" ends the report through report_finish.
void report_stop(const char* prompt);
// The page stop of the screen: the program's page prompt as report_stop
// writes it; line_count becomes 1 when the report goes on.
void screen_page_stop();
// Counts one more record or section taken, held at 5 (group_count).
void count_group();
// Ends the report through report_finish when `key` is "q" or "Q".
void report_quit_on(int key);
