// The loop over menu states that drives the ledger program: show a menu, run
// the chosen row's action, show the menu the row names, and so on. Nothing
// nests, so any number of menu-action-menu steps runs in constant stack.
//
// Esc in the postings or reports menu shows the menu it was chosen from
// again (the main menu when that is no longer known); Esc or Ctrl-C in the
// main menu, and Ctrl-C anywhere, make run_menus return so that the caller
// closes the tables and ends the program.
#pragma once

#include "ledger/menu_row.h"

void run_menus(MenuId first = MenuId::main);
