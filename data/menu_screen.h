// A menu of the programs shown from a table of item rows, built afresh each
// time: a cleared screen with the cursor parked, a backdrop window, and the
// menu window with its title, items, notes and border, run with n4run.
//
// Choosing an item does not run anything inside the menu: the item only
// records which row was chosen and ends the menu, so the caller runs the
// row's action with nothing nested. The menu window is taken down by n4run
// but left for the caller to dispose of, with the backdrop.
#pragma once

#include <span>

// One row of a menu: its text, its hot key (0: an inert label such as a blank
// line or a heading) and its help line (nullptr: none).
struct MenuItemText {
  const char* text;
  int hot_key;
  const char* note;
};

// Where a menu sits: the backdrop window's corners and the menu's top-left
// border corner.
struct MenuPlace {
  int backdrop_top, backdrop_left, backdrop_bottom, backdrop_right;
  int row, column;
};

struct ShownMenu {
  int result = 0;    // what n4run returned (27 Esc, 3 Ctrl-C, -1 chosen)
  int chosen = -1;   // index of the chosen row, or -1
  int window = -1;   // the menu window
  int backdrop = -1;
};

// REQUIRES: the texts and the title outlive the menu window (literals).
ShownMenu show_menu_rows(std::span<const MenuItemText> items, const MenuPlace& place,
                         const char* title);

// Takes down and disposes of a window a menu left, unless something already
// disposed of it.
void dispose_menu_window(int window);
