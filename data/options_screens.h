// The screens of the options record: the options screen of the main menu
// (the whole record), the report settings screen that every ledger report
// shows first (ranges and printing settings only), and the field-list and
// edit-form routines they hand to the browse and edit screen.
//
// Callers must have opened OPTION2 with OPT2 and resolved options_handles
// (data/options_record.h) first.
#pragma once

#include <span>

// Action of the main menu's options item: takes down and disposes of the
// current window (the menu), browses and edits OPTION2 with options_list and
// options_form, then takes down and disposes of the current window. The caller
// shows the main menu again.
void options_screen();
// The same with options_short_form, for the reports; returns to the report.
void report_settings_screen();

// Routines for v4table_screen: each builds, shows and returns its window.
int options_list();
int options_form();
int options_short_form();

// The pieces the screens are built from, for a program whose settings screen
// lays the same record out differently.

// One label and its entry field on an options form.
struct OptionsFormLine {
  int row;
  const char* label;
  int label_column;
  int (*field)();  // the options field's handle
  int field_column;
  const char* help;  // nullptr: none
  bool short_form;   // also on the report settings screen
};

// One column of the options list: heading on row 1, field on the browse row.
struct OptionsListColumn {
  const char* heading;
  int heading_column;
  int (*field)();
  int field_column;
  int display_width;
};

// The list window, rows 1 to `bottom`, columns 0 to 78, with its blinking
// title, status lines and columns; returns it (it is current).
int options_list_window(int bottom, std::span<const OptionsListColumn> columns);
// The form window, rows 1 to 23, columns 0 to 78, with `title`, status lines
// and the lines in cursor order (only the short-form ones when asked);
// returns it (it is current). REQUIRES: the title outlives the window.
int options_form_window(const char* title, std::span<const OptionsFormLine> lines,
                        bool short_form_only);
