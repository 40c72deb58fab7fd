// Shows one of the ledger program's menus from its row table, with the
// program's title (see data/menu_screen.h for how a menu is built and what it
// leaves for the caller).
#pragma once

#include <span>

#include "data/menu_screen.h"
#include "ledger/menu_row.h"

ShownMenu run_menu(std::span<const MenuRow> rows, const MenuPlace& place);

inline constexpr const char* kMenuTitle = " Tarvo Plaxon Accounts v3a ";
