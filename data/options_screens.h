// The screens of the options record: the options screen of the main menu
// (the whole record), the report settings screen that every ledger report
// shows first (ranges and printing settings only), and the field-list and
// edit-form routines they hand to the browse and edit screen.
//
// Callers must have opened OPTION2 with OPT2 and resolved options_handles
// (data/options_record.h) first.
#pragma once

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
