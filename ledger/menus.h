// The three menus of the ledger program. Each shows its menu built afresh and
// returns what happened (see menu_builder.h); the menu loop runs the chosen
// row's action and shows the menu it names.
#pragma once

#include <span>

#include "ledger/menu_builder.h"

ShownMenu main_menu();
ShownMenu postings_menu();
ShownMenu reports_menu();

std::span<const MenuRow> main_menu_rows();
std::span<const MenuRow> postings_menu_rows();
std::span<const MenuRow> reports_menu_rows();
