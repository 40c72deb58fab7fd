// Menus built the way the programs build them, run on the scripted screen.
#pragma once

#include <initializer_list>
#include <vector>

#include "tests/toolkit/w4_fixture.h"
#include "toolkit/n4.h"

struct ItemSpec {
  const char* text;
  int hot_key = -1;        // -1: the default (first letter, chosen at once); 0: inert
  const char* note = nullptr;
  n4action action = nullptr;
};

class MenuTest : public WindowScreenTest {
 protected:
  // A window of -1 corners with a title, the items, n4calc at (row, column)
  // and the programs' menu border. Item handles land in items_.
  int build(std::initializer_list<ItemSpec> specs, int row, int column,
            const char* title = " Menu ") {
    const int w = w4box_new(-1, -1, -1, -1);
    w4heading(0, -1, title, 15);
    items_.clear();
    for (const ItemSpec& s : specs) {
      const int item = n4add_item(s.text);
      items_.push_back(item);
      if (s.hot_key == 0) n4set_inert(item, 1);
      if (s.hot_key > 0) n4hot_key(s.hot_key, 0, 0);
      if (s.note) n4item_note(s.note);
      if (s.action) n4on_select(s.action);
    }
    n4calc(w, row, column);
    w4make_current(w);
    w4edge_chars(kMenuBorder, 7);
    return w;
  }
  // Runs with these keys; kRanOut when the keys ran out with the menu still running.
  static constexpr int kRanOut = -9999;
  static int run(int window, std::initializer_list<int> keys) {
    script_keys(keys);
    try {
      return n4run(window);
    } catch (const ScriptEnded&) {
      return kRanOut;
    }
  }

  std::vector<int> items_;
};
