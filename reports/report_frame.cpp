#include "reports/report_frame.h"

#include <string>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "engine/e4error.h"
#include "platform/dos_handles.h"
#include "reports/report_text.h"
#include "toolkit/w4.h"

namespace {

// Thrown by report_finish once the report has ended, caught by run_report:
// the report's own code never continues after it.
struct ReportEnded {};

ReportProgram& installed() {
  static ReportProgram program;
  return program;
}

constexpr int kNoticeRow = 10, kNoticeColumn = 10;

// The options record: OPT2 controlling, seek of the number 1. Without a
// record of that number the buffer is blanked, so that every setting reads
// as 0 and the name and address as blanks.
void locate_options() {
  d4pick_table(book_handles.options_table);
  i4make_current(book_handles.opt2);
  if (d4find_number(1.0) != r4success) d4blank_record();
}

int option_int(int field) { return static_cast<int>(f4as_int(field)); }

// Eight characters of an engine result (blanks when it failed), copied
// out of the engine's reused buffer.
std::string eight_chars(const char* text) {
  std::string s = text ? text : "";
  s.resize(8, ' ');
  return s;
}

std::string today_shown() {
  const std::string today = eight_chars(e4result_text("date()"));
  return eight_chars(c4date_picture(today.c_str(), "DD/MM/YY"));
}

bool is_quit_key(int key) { return key == 'q' || key == 'Q'; }

void close_report_window() {
  // The printed report is complete in the spool once the report is over,
  // or the user is told why it is not.
  if (report_state.settings.report_type == kReportToPrinter && !dos_close_printer())
    e4report(E4::write, dos_printer_error());
  if (report_state.window >= 0) {
    w4take_down(report_state.window);
    w4dispose(report_state.window);
  }
  report_state.window = -1;
}

// Ends the report: the last prompt or form feed, the report window taken
// down and disposed of.
void end_report() {
  const ReportSettings& s = report_state.settings;
  if (report_state.window >= 0) w4make_current(report_state.window);
  if (s.report_type == kReportToScreen) {
    report_line(1, installed().finish_prompt);
    w4read_keystroke();
  } else if (s.report_type == kReportToPrinter) {
    w4form_feed();
  }
  close_report_window();
}

}  // namespace

void report_use_program(const ReportProgram& program) { installed() = program; }

const ReportProgram& report_program() { return installed(); }

void run_report(void (*body)()) {
  try {
    body();
    end_report();
  } catch (const ReportEnded&) {
  }
}

void report_prologue(int top, int left, int bottom, int right) {
  const ReportProgram& program = installed();
  if (program.take_down_menu_first) {
    w4take_down(-1);
    w4dispose(-1);
  }
  if (program.settings_screen) program.settings_screen();
  w4wipe(-1);
  // As after CLS, the console stream starts at the top left of the screen,
  // wherever the settings screen left the cursor: a report whose first text
  // is on its first line starts it at column 0 there too.
  dos_clear_console();
  report_state.window = w4box_new(top, left, bottom, right);
  w4make_current(report_state.window);
}

void report_start() {
  const OptionsFieldHandles& f = book_handles.options;
  ReportSettings& s = report_state.settings;
  locate_options();
  s.from_account = option_int(f.report_numbers[0]);
  s.to_account = option_int(f.report_numbers[1]);
  s.from_period = option_int(f.report_numbers[2]);
  s.to_period = option_int(f.report_numbers[3]);
  s.page = option_int(f.report_numbers[4]);
  s.print_address = option_int(f.pradd);
  s.pause = option_int(f.pause);
  s.report_type = option_int(f.reptype);
  s.your_name = f4as_text(f.yourn);
  if (s.report_type == kReportToPrinter) {
    w4text_at(kNoticeRow, kNoticeColumn, installed().printer_notice);
    w4output_handle(kHandlePrinter);
  } else {
    w4output_handle(kHandleStdout);
  }
}

void report_start_dated() {
  const ReportProgram& program = installed();
  report_start();
  report_line(1, "Date & Time ");
  report_chars_at(13, today_shown().c_str(), 10);
  report_at(25, eight_chars(e4result_text("time()")).c_str());
  w4chars_at(w4row_now() + 1, 1, report_state.settings.your_name.c_str(), program.name_width);
  report_state.line_count = program.lines_after_header;
  if (program.select_ledger_after_header) d4pick_table(book_handles.ledger_table);
}

bool report_to_screen() { return report_state.settings.report_type == kReportToScreen; }

bool report_to_printer() { return report_state.settings.report_type == kReportToPrinter; }

void report_quit_on(int key) {
  if (is_quit_key(key)) report_finish();
}

void report_stop(const char* prompt) {
  report_line(1, prompt);
  report_quit_on(w4read_keystroke());
}

void screen_page_stop() {
  report_stop(installed().page_prompt);
  report_state.line_count = 1;
}

void count_group() {
  constexpr int kHeldAt = 5;
  if (report_state.group_count < kHeldAt) ++report_state.group_count;
}

void page_check() {
  const ReportSettings& s = report_state.settings;
  if (report_state.line_count <= s.page) return;
  if (report_to_screen()) {
    screen_page_stop();
  } else if (report_to_printer()) {
    if (s.pause == 1) printer_pause();
    w4form_feed();
    report_state.line_count = 1;
  }
}

void printer_pause() {
  const ReportProgram& program = installed();
  report_quit_on(w4notice(program.pause_title, {program.pause_line}));
  report_state.line_count = 1;
}

void report_finish() {
  end_report();
  throw ReportEnded{};
}

void report_close() {
  close_report_window();
  throw ReportEnded{};
}

void print_owner_address() {
  const OptionsFieldHandles& f = book_handles.options;
  locate_options();
  report_field_line(30, f.yourn);
  for (int line : f.address) report_field_line(30, line);
  d4pick_table(book_handles.ledger_table);
}

void print_date_line() {
  report_line(1, "Date ", 2);
  report_chars_at(13, today_shown().c_str(), 8);
}

void add_to_totals() { add_to_totals(ledger_record_money()); }

void add_to_totals(const MoneyColumns& money) {
  report_state.account_totals.add(money);
  report_state.report_totals.add(money);
}
