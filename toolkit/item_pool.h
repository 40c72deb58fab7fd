// The menu-item pool and the toolkit-wide menu state. Internal to the
// toolkit.
//
// Items are plain records in a std::vector addressed by 16-bit handles
// (-1 = none): 20 at first, growing by 20. A window's items are chained by
// next/previous in the order of adding; the window record keeps the first and
// last handle.
//
// REQUIRES of callers: check a handle with item_is_live before item_at, and
// never keep the reference across item_take or anything that may run a menu.
// Item texts, notes and links are the caller's: they must outlive the item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/n4.h"

namespace toolkit {

constexpr int kItemPoolFirst = 20;
constexpr int kItemPoolGrowth = 20;
constexpr int kTypedSearchMax = 20;

struct ItemRecord {
  int16_t next = -1, previous = -1;
  int16_t row = -1, column = -1;   // explicit place; -1 = laid out automatically
  int16_t window = -1;
  const char* text = "";
  bool inert = false;
  int hot_key = 0;
  bool choose_on_hot_key = true;
  int16_t hot_key_mark = 0;        // position of the bright letter; -1 = none
  const char* note = nullptr;
  int attribute = 0;
  n4action action = nullptr;
  n4action reaction = nullptr;
  int16_t value = 0;
  int* link = nullptr;             // variable holding the sub-menu's window handle
  int16_t tag = 0;
  bool live = false;
};

struct MenuState {
  std::vector<ItemRecord> items;
  n4key_source key_hook = nullptr;
  std::string typed;               // typed-search letters, at most kTypedSearchMax
  bool last_add_failed = false;    // the last n4add_item failed: last-item operations do nothing
  int choosing_item = -1;          // the item whose action or reaction runs (for n4submenu)
};

MenuState& menu_state();

bool item_is_live(int item);
// REQUIRES: item_is_live(item).
ItemRecord& item_at(int item);
// Takes a free record and appends it to `window`'s chain; -1 when the pool
// cannot grow. REQUIRES: window_is_live(window).
int item_take(int window);
// Frees every item of `window` and empties its chain.
void item_release_window(int window);
// The current window's last added item, or -1 (also after a failed add).
int item_last();
int item_pool_capacity();

}  // namespace toolkit
