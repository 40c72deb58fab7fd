/*
 * Builds the list and form windows of the options record from two layout tables and hands them to
 * the toolkit's browse and edit screen. Both public screens go through run_options_screen, which
 * passes options_list and one of the form routines to v4table_screen. Those routines get their
 * frame from options_window, then place the labels and fields of their table. Each table row
 * carries a small function returning a field handle, so options_handles must be filled before a
 * window is built.
 */
#include "data/options_screens.h"

#include <span>

#include "data/options_record.h"
#include "data/status_lines.h"
#include "engine/d4.h"
#include "toolkit/g4.h"
#include "toolkit/v4.h"
#include "toolkit/w4.h"

namespace {

// The layout tables are compile-time constants, but the handles are known only after start-up.
// Rows therefore fetch them through this function when a window is built; a handle copied into a
// row would stay at -1.
const OptionsFieldHandles& h() { return options_handles; }

// Shared by the From and To rows of a range, so both ends show the same help.
constexpr const char* kForRanges = "For Analysis reports only.";
constexpr const char* kForPeriods = "For VAT Summary and Analysis reports only.";

// In the order the cursor moves through them.
constexpr OptionsFormLine kOptionsForm[] = {
    {2, "Option ", 1, [] { return h().option; }, 20, "Enter 1 here -ONLY one record needed", true},
    {3, "Your Name", 1, [] { return h().yourn; }, 20, nullptr, true},
    {4, "Your Address:-", 1, [] { return h().address[0]; }, 20, nullptr, false},
    {5, "Your Address:-", 1, [] { return h().address[1]; }, 20, nullptr, false},
    {6, "Your Address:-", 1, [] { return h().address[2]; }, 20, nullptr, false},
    {7, "Your Address:-", 1, [] { return h().address[3]; }, 20, nullptr, false},
    {8, "From Account No", 1, [] { return h().report_numbers[0]; }, 20, kForRanges, true},
    {9, "To Account No ", 1, [] { return h().report_numbers[1]; }, 20, kForRanges, true},
    {10, "From Period No", 1, [] { return h().report_numbers[2]; }, 20, kForPeriods, true},
    {11, "To Period No", 1, [] { return h().report_numbers[3]; }, 20, kForPeriods, true},
    {12, "Break  at line no", 1, [] { return h().report_numbers[4]; }, 30,
     "Try 23 for screen, 54 or 60 for printer . ", true},
    {13, "Pause at line ", 1, [] { return h().pause; }, 30,
     "Enter 1 if you wish to pause at page break", true},
    {14, "Print Your Name & Address? ", 1, [] { return h().pradd; }, 30,
     "Enter 1 to print your name & address for Statements & Account History", true},
    {15, "Report type                        nb 0 for screen 1 for printer ", 1,
     [] { return h().reptype; }, 20, "Enter 0 for screen or 1 for printer", true},
    {16, "Purchases VAT1 rate ", 1, [] { return h().vat[0]; }, 25, nullptr, false},
    {16, "VAT2 rate ", 35, [] { return h().vat[1]; }, 45, nullptr, false},
    {17, "Purchases VAT3 rate ", 1, [] { return h().vat[2]; }, 25, nullptr, false},
    {17, "VAT4 rate ", 35, [] { return h().vat[3]; }, 45, nullptr, false},
    {18, "Sales VAT5 rate ", 1, [] { return h().vat[4]; }, 25, nullptr, false},
    {18, "VAT6 rate ", 35, [] { return h().vat[5]; }, 45, nullptr, false},
    {19, "Sales VAT7 rate ", 1, [] { return h().vat[6]; }, 25, nullptr, false},
    {19, "VAT8 rate ", 35, [] { return h().vat[7]; }, 45, nullptr, false},
    {20, "Special VAT9 rate ", 1, [] { return h().vat[8]; }, 25, nullptr, false},
    {20, "VAT Reg No", 35, [] { return h().vatno; }, 55, nullptr, false},
};

// Headings share one row and must not run into each other: "From Acc " starts at column 4 and its
// 9 characters end at 12, before "To Acc " at 14.
constexpr OptionsListColumn kOptionsList[] = {
    {"Opt ", 0, [] { return h().option; }, 1, 1},
    {"From Acc ", 4, [] { return h().report_numbers[0]; }, 4, 3},
    {"To Acc ", 14, [] { return h().report_numbers[1]; }, 14, 3},
    {"From Per ", 22, [] { return h().report_numbers[2]; }, 22, 2},
    {"To Per ", 32, [] { return h().report_numbers[3]; }, 32, 2},
    {"Page ", 40, [] { return h().report_numbers[4]; }, 40, 2},
    {"Pause ", 46, [] { return h().pause; }, 46, 1},
    {"Reptype", 53, [] { return h().reptype; }, 53, 1},
    {"Print Add", 63, [] { return h().pradd; }, 62, 1},
};

// The frame the options windows share: double border and title in the given
// attribute, an image buffer, shown, fields kept for repeated reads, and the
// date, time and free-memory lines.
int options_window(int bottom, const char* title, int title_attribute) {
  // Both builders carry on with -1, the current window, instead of this handle, so the new window
  // has to be current when this function returns.
  const int window = w4box_new(1, 0, bottom, 78);
  w4edge_chars(kDoubleBorder, attr::grey);
  w4heading(0, -1, title, title_attribute);
  w4keep_image();
  w4show(window);
  g4drop_fields(0);
  show_date_time();
  show_free_memory();
  return window;
}

// v4table_screen takes form routines without arguments, so options_form and options_short_form
// each fix the flag and call this.
int build_form(bool short_form) {
  return options_form_window(" MODIFY this record to suit your Reporting requirements  ",
                             kOptionsForm, short_form);
}

// The options screen sets the row hook before attaching OPT2, the report
// settings screen after; either way the options table runs with no hook.
void run_options_screen(int (*form)(), bool hook_first) {
  // Acts on whichever window is current, so the caller's menu must be the current one on entry.
  w4take_down(-1);
  w4dispose(-1);
  d4open_table("OPTION2");
  if (hook_first) v4row_hook(nullptr);
  i4attach("OPT2");
  if (!hook_first) v4row_hook(nullptr);
  v4table_screen(options_list, form);
  w4take_down(-1);
  w4dispose(-1);
}

}  // namespace

int options_list_window(int bottom, std::span<const OptionsListColumn> columns) {
  options_window(bottom, " There should be only one option entry ", attr::blinking);
  for (const OptionsListColumn& column : columns) {
    w4text_at(1, column.heading_column, column.heading);
    g4data_field(-1, column.field_column, column.field());
    // Names no field, so it has to follow directly after the g4data_field call whose width it
    // sets.
    g4sizes(0, column.display_width);
  }
  return w4make_current(-1);
}

int options_form_window(const char* title, std::span<const OptionsFormLine> lines,
                        bool short_form_only) {
  options_window(23, title, attr::grey);
  for (const OptionsFormLine& line : lines) {
    // Rows are fixed in the table, so skipped lines leave gaps instead of closing up: the short
    // form fills rows 2, 3 and 8 to 15, and rows 4 to 7, the address, stay blank.
    if (short_form_only && !line.short_form) continue;
    w4text_at(line.row, line.label_column, line.label);
    g4data_field(line.row, line.field_column, line.field());
    // Like g4sizes, this names no field and belongs right after the g4data_field call it
    // describes.
    if (line.help) g4help_line(line.help);
  }
  return w4make_current(-1);
}

int options_list() { return options_list_window(14, kOptionsList); }

int options_form() { return build_form(false); }

int options_short_form() { return build_form(true); }

void options_screen() { run_options_screen(options_form, true); }

void report_settings_screen() { run_options_screen(options_short_form, false); }
