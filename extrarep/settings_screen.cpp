/*
 * Lets the user change the report settings held in OPTION2 before a report goes on. One table
 * describes the edit form and another the browse list, and each has a small routine that builds a
 * window from it. extra_settings_screen opens the data and passes both routines to v4table_screen,
 * which works with the windows they return.
 */
#include "extrarep/settings_screen.h"

#include "data/options_record.h"
#include "data/options_screens.h"
#include "engine/d4.h"
#include "toolkit/v4.h"
#include "toolkit/w4.h"

namespace {

// Returns a reference to the shared handles, so the constant tables below hold functions that look
// a handle up when called, after the books are opened.
const OptionsFieldHandles& h() { return options_handles; }

constexpr const char* kForRanges = "For Analysis reports only.";
constexpr const char* kForPeriods = "For VAT Summary and Analysis reports only.";

// In the order the cursor moves through them.
constexpr OptionsFormLine kForm[] = {
    {2, "Option ", 1, [] { return h().option; }, 20, "Enter 1 here -ONLY one record needed", true},
    {3, "Your Name", 1, [] { return h().yourn; }, 20, nullptr, true},
    {8, "From Account No", 1, [] { return h().report_numbers[0]; }, 20, kForRanges, true},
    {9, "To Account No", 1, [] { return h().report_numbers[1]; }, 20, kForRanges, true},
    {10, "From Period No", 1, [] { return h().report_numbers[2]; }, 20, kForPeriods, true},
    {11, "To Period No", 1, [] { return h().report_numbers[3]; }, 20, kForPeriods, true},
    {12, "Break  at line no", 1, [] { return h().report_numbers[4]; }, 20,
     "Try 23 for screen, 54 or 60 for printer", true},
    {13, "Pause at line ", 1, [] { return h().pause; }, 25,
     "Enter 1 if you wish to pause at page break", true},
    {14, "Print your name & address ?", 1, [] { return h().pradd; }, 35,
     "Enter 1 to print your name & address for statements & account history", true},
    {15, "Report type ", 1, [] { return h().reptype; }, 20, "Enter 0 for screen or 1 for printer",
     true},
};

// Uses the same report_numbers slots as the form: 0 and 1 for accounts, 2 and 3 for periods, 4 for
// the page break. Only the index tells them apart, so change both tables together.
constexpr OptionsListColumn kList[] = {
    {"Opt ", 0, [] { return h().option; }, 1, 1},
    {"From Acc ", 4, [] { return h().report_numbers[0]; }, 4, 3},
    {"To Acc ", 14, [] { return h().report_numbers[1]; }, 14, 3},
    {"From Per ", 22, [] { return h().report_numbers[2]; }, 22, 2},
    {"To Per ", 32, [] { return h().report_numbers[3]; }, 32, 2},
    {"Page ", 40, [] { return h().report_numbers[4]; }, 40, 2},
    {"Pause ", 46, [] { return h().pause; }, 46, 1},
    {"Reptype", 53, [] { return h().reptype; }, 53, 1},
    {"PrintAdd", 63, [] { return h().pradd; }, 63, 1},
};

}  // namespace

int extra_settings_list() { return options_list_window(20, kList); }

int extra_settings_form() {
  // The form's lines end at row 15; the notes below take rows 17 and 18, which a longer form must
  // leave free.
  const int window = options_form_window(" Use this screen to enter or modify data ", kForm, false);
  w4text_at(17, 1, "NB, MODIFY to suit your reporting requirements ");
  w4text_at(18, 1, "ie Report type 0 is for screen & Report type 1 is for printer");
  return window;
}

// Here -1 means the current window, so the caller must make the menu current first, as
// extra_reports_menu does.
void extra_settings_screen() {
  w4take_down(-1);
  w4dispose(-1);
  d4open_table("OPTION2");
  i4attach("OPT2");
  v4table_screen(extra_settings_list, extra_settings_form);
  w4take_down(-1);
  w4dispose(-1);
}
