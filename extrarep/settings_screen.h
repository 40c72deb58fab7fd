// The report settings screen of extrarep, shown before every report: the
// options record in the browse and edit screen, with extrarep's own field
// list and form (ranges, page length, pause, report type, print-address).
//
// REQUIRES: the books opened (options_handles resolved).
#pragma once

// Takes down and disposes of the current window (the menu), browses and edits
// OPTION2 with extra_settings_list and extra_settings_form, then takes down
// and disposes of the current window again. Returns to the report.
void extra_settings_screen();

// Routines for v4table_screen: each builds, shows and returns its window.
int extra_settings_list();
int extra_settings_form();
