/*
 * Hands the screen each row's text, key and note in table order, so the chosen index fits both
 * lists.
 */
#include "ledger/menu_builder.h"

#include <vector>

ShownMenu run_menu(std::span<const MenuRow> rows, const MenuPlace& place) {
  std::vector<MenuItemText> items;
  items.reserve(rows.size());
  for (const MenuRow& row : rows) items.push_back({row.text, row.hot_key, row.note});
  return show_menu_rows(items, place, kMenuTitle);
}
