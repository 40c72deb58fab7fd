// The extra reports menu, extrarep's only menu: six reports and Quit.
#pragma once

#include <span>

#include "data/menu_screen.h"

struct ExtraMenuRow {
  MenuItemText item;
  void (*report)();  // a report body run by run_report, or nullptr
  void (*action)();  // otherwise what the row does (Quit), or nullptr: inert
};

std::span<const ExtraMenuRow> extra_reports_menu_rows();

// Shows the menu built afresh and runs the chosen row; after every report the
// menu is built and shown again. Returns when the menu is left with Esc or
// Ctrl-C, with the menu's windows disposed of.
void extra_reports_menu();
