// Shows one of the program's menus, built afresh: a cleared screen with the
// cursor parked, a backdrop window, and the menu window with its title,
// items, border and notes, run with n4run.
//
// Choosing an item does not run its action inside the menu: the item's action
// only records which row was chosen and ends the menu, so the caller (the menu
// loop) runs the action with nothing nested. The menu window is taken down
// by n4run but left for the caller to dispose of, with the backdrop.
#pragma once

#include <span>

#include "ledger/menu_row.h"

struct ShownMenu {
  int result = 0;    // what n4run returned (27 Esc, 3 Ctrl-C, -1 chosen)
  int chosen = -1;   // index of the chosen row, or -1
  int window = -1;   // the menu window
  int backdrop = -1;
};

ShownMenu run_menu(std::span<const MenuRow> rows, const MenuPlace& place);

inline constexpr const char* kMenuTitle = " Tarvo Plaxon Accounts v3a ";
