// The menu-item pool.
#include "toolkit/item_pool.h"


#include "toolkit/window_pool.h"

namespace toolkit {

MenuState& menu_state() {
  static MenuState s;
  return s;
}

bool item_is_live(int item) {
  const auto& pool = menu_state().items;
  return item >= 0 && item < static_cast<int>(pool.size()) && pool[item].live;
}

ItemRecord& item_at(int item) { return menu_state().items[item]; }

// The new item goes to the end of the chain: the old last item, or first_item when the chain was
// empty, is pointed at it before last_item changes.
int item_take(int window) {
  auto& pool = menu_state().items;
  const int handle = pool_take(pool, kItemPoolFirst, kItemPoolGrowth);
  if (handle < 0) return -1;
  // Taken after pool_take, because growing the pool moves the records and would leave an earlier
  // reference dangling.
  ItemRecord& item = pool[handle];
  item.window = static_cast<int16_t>(window);
  WindowRecord& w = window_at(window);
  item.previous = w.last_item;
  if (w.last_item >= 0)
    pool[w.last_item].next = static_cast<int16_t>(handle);
  else
    w.first_item = static_cast<int16_t>(handle);
  w.last_item = static_cast<int16_t>(handle);
  return handle;
}

void item_release_window(int window) {
  if (!window_is_live(window)) return;
  WindowRecord& w = window_at(window);
  for (int item = w.first_item; item_is_live(item);) {
    // Read before the reset below, which puts next back to -1 and would end the walk after one
    // item.
    const int next = item_at(item).next;
    item_at(item) = ItemRecord{};
    item = next;
  }
  w.first_item = w.last_item = w.start_item = -1;
  w.highlighted = -1;
}

int item_last() {
  // After a failed add the setters must not fall on the item added before it.
  if (menu_state().last_add_failed) return -1;
  const int window = window_resolve(-1);
  if (window < 0) return -1;
  const int item = window_at(window).last_item;
  return item_is_live(item) ? item : -1;
}

int item_pool_capacity() { return static_cast<int>(menu_state().items.capacity()); }

}  // namespace toolkit
