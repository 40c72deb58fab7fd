#include "ledger/menu_loop.h"

#include "ledger/menus.h"
#include "toolkit/w4.h"

namespace {

constexpr int kEsc = 27;

ShownMenu show(MenuId menu) {
  switch (menu) {
    case MenuId::postings: return postings_menu();
    case MenuId::reports: return reports_menu();
    case MenuId::main: break;
  }
  return main_menu();
}

std::span<const MenuRow> rows_of(MenuId menu) {
  switch (menu) {
    case MenuId::postings: return postings_menu_rows();
    case MenuId::reports: return reports_menu_rows();
    case MenuId::main: break;
  }
  return main_menu_rows();
}

}  // namespace

void run_menus(MenuId first) {
  MenuId menu = first;
  MenuId chosen_from = MenuId::main;  // where Esc in the postings or reports menu goes
  for (;;) {
    const ShownMenu shown = show(menu);
    if (shown.chosen < 0) {
      dispose_menu_window(shown.window);
      dispose_menu_window(shown.backdrop);
      if (menu == MenuId::main || shown.result != kEsc) return;
      menu = chosen_from;
      chosen_from = MenuId::main;
      continue;
    }
    const MenuRow& row = rows_of(menu)[static_cast<size_t>(shown.chosen)];
    if (row.action) {
      // Every action starts by taking down and disposing of the current
      // window, the menu, and ends by disposing of the backdrop.
      w4make_current(shown.window);
      row.action();
    } else if (row.then != menu) {
      chosen_from = menu;
    }
    dispose_menu_window(shown.window);
    dispose_menu_window(shown.backdrop);
    menu = row.then;
  }
}
