// Adding menu items and setting their parts; the toolkit-wide menu settings.
#include "toolkit/item_pool.h"
#include "toolkit/n4.h"
#include "toolkit/window_pool.h"

using namespace toolkit;

int n4add_item(const char* text) {
  MenuState& m = menu_state();
  const int window = window_resolve(-1);
  if (window < 0 || text == nullptr) {
    // Remembered so that the setters a program calls next do nothing, instead of changing the item
    // added earlier.
    m.last_add_failed = true;
    return -1;
  }
  const int item = item_take(window);
  if (item < 0) {
    m.last_add_failed = true;
    return -1;
  }
  m.last_add_failed = false;
  ItemRecord& it = item_at(item);
  it.text = text;
  // Through unsigned char, a letter above 127 stays positive; as a negative number it would never
  // equal a key, since n4run searches only for keys above 0.
  it.hot_key = static_cast<unsigned char>(text[0]);
  it.choose_on_hot_key = true;
  it.hot_key_mark = 0;
  // Until n4item_value is called the value is the handle, so choosing item 5 with no action or
  // reaction makes n4run return 5.
  it.value = static_cast<int16_t>(item);
  it.attribute = window_at(window).item_attribute;
  return item;
}

namespace {

// Runs a change on the last added item of the current window and returns 0, or returns -1 without
// calling it when item_last finds none. The reference is meant only for the length of the call.
template <typename Change>
int on_last(Change change) {
  const int item = item_last();
  if (item < 0) return -1;
  change(item_at(item));
  return 0;
}

}  // namespace

int n4on_select(n4action action) {
  return on_last([&](ItemRecord& it) { it.action = action; });
}

int n4reaction(n4action reaction) {
  return on_last([&](ItemRecord& it) { it.reaction = reaction; });
}

int n4item_note(const char* text) {
  return on_last([&](ItemRecord& it) { it.note = text; });
}

int n4hot_key(int key, int choose, int mark) {
  return on_last([&](ItemRecord& it) {
    it.hot_key = key;
    it.choose_on_hot_key = choose != 0;
    it.hot_key_mark = static_cast<int16_t>(mark);
  });
}

int n4item_value(int value) {
  return on_last([&](ItemRecord& it) { it.value = static_cast<int16_t>(value); });
}

int n4item_link(int* window_variable) {
  return on_last([&](ItemRecord& it) { it.link = window_variable; });
}

int n4item_tag(int tag) {
  return on_last([&](ItemRecord& it) { it.tag = static_cast<int16_t>(tag); });
}

int n4set_inert(int item, int flag) {
  if (!item_is_live(item)) return -1;
  ItemRecord& it = item_at(item);
  const int previous = it.inert ? 1 : 0;
  it.inert = flag != 0;
  return previous;
}

int n4tag_of(int item) { return item_is_live(item) ? item_at(item).tag : -1; }

int n4start_item(int window, int item) {
  if (!window_is_live(window) || !item_is_live(item) || item_at(item).window != window) return -1;
  window_at(window).start_item = static_cast<int16_t>(item);
  return 0;
}

int n4redraw(int window) {
  if (!window_is_live(window)) return -1;
  // Nothing is drawn here: a running menu sees the mark at the top of its next pass, once the
  // action or key wait that set it is over.
  window_at(window).redraw = true;
  return 0;
}

n4key_source n4key_hook(n4key_source hook) {
  MenuState& m = menu_state();
  const n4key_source previous = m.key_hook;
  m.key_hook = hook;
  return previous;
}

void n4defaults(int exit1, int exit2, int return_low, int return_high) {
  WindowState& s = window_state();
  s.default_exit1 = exit1;
  s.default_exit2 = exit2;
  s.default_low = return_low;
  s.default_high = return_high;
}

int n4highlighted(int window) {
  return window_is_live(window) ? window_at(window).highlighted : -1;
}
