// The rows of the ledger program's three menus, as plain tables: each row is
// an item's text, hot key, help line, the action behind it and the menu shown
// after it.
#pragma once

#include "data/menu_screen.h"

enum class MenuId { main, postings, reports };

struct MenuRow {
  const char* text;
  int hot_key;          // 0: an inert label (blank lines, headings)
  const char* note;     // help line on row 24 while highlighted, or nullptr
  void (*action)();     // nullptr: the row only switches to `then`
  MenuId then;          // the menu shown after the action, or switched to
};
