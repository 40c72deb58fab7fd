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

void report_start();
void report_start_dated();
void page_check();
void printer_pause();
// REQUIRES: called from within a body run by run_report.
[[noreturn]] void report_finish();
void print_owner_address();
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
