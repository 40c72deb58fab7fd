/*
 * Draws a menu from a table of rows, runs it and reports which row was picked. Each active row
 * gets a number that record_choice stores in chosen_value while n4run is running; show_menu_rows
 * then turns that number back into a row index.
 */
#include "data/menu_screen.h"

#include "toolkit/n4.h"
#include "toolkit/w4.h"

namespace {

// Item values are row indexes offset well clear of the exit keys (27, 3).
constexpr int kFirstRowValue = 1000;
// Shared between the callback and show_menu_rows, so only one menu can be in progress at a time.
int chosen_value = -1;

int record_choice(int value) {
  chosen_value = value;
  return -1;  // a negative result ends the menu
}

}  // namespace

ShownMenu show_menu_rows(std::span<const MenuItemText> items, const MenuPlace& place,
                         const char* title) {
  ShownMenu shown;
  w4wipe(-1);
  w4cursor_at(-1, -1);
  shown.backdrop = w4box_new(place.backdrop_top, place.backdrop_left, place.backdrop_bottom,
                             place.backdrop_right);
  w4show(shown.backdrop);

  shown.window = w4box_new(-1, -1, -1, -1);
  w4heading(0, -1, title, attr::bright_white);
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItemText& row = items[i];
    const int item = n4add_item(row.text);
    // An inert row still uses up its index, so returned indexes match positions in items.
    if (row.hot_key == 0) {
      n4set_inert(item, 1);
      continue;
    }
    n4hot_key(row.hot_key, 0, 0);
    if (row.note) n4item_note(row.note);
    n4on_select(record_choice);
    n4item_value(kFirstRowValue + static_cast<int>(i));
  }
  n4calc(shown.window, place.row, place.column);
  w4make_current(shown.window);
  w4edge_chars(kMenuBorder, attr::grey);

  chosen_value = -1;
  shown.result = n4run(shown.window);
  // Picking row 3 stores 1003, giving index 3; with nothing picked, -1 - 1000 is -1001 and the
  // range check rejects it.
  const int index = chosen_value - kFirstRowValue;
  if (shown.result < 0 && index >= 0 && index < static_cast<int>(items.size()))
    shown.chosen = index;
  chosen_value = -1;
  return shown;
}

void dispose_menu_window(int window) {
  if (!w4is_window(window)) return;
  w4take_down(window);
  w4dispose(window);
}
