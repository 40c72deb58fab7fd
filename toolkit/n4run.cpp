// Running a menu: the highlight, the moving keys, hot keys and typed search,
// notes on the message line, actions and their results, exit keys and the
// return range; and the sub-menu runner.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "toolkit/item_pool.h"
#include "toolkit/n4.h"
#include "toolkit/w4.h"
#include "toolkit/window_pool.h"

using namespace toolkit;

namespace {

constexpr int kHighestKey = 0x7F00;

int fold(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

enum class Move { none, back, forward, first, last, page_back, page_forward };

// Home, End and the paging keys mean the same in either direction; the arrow keys depend on it.
// run also calls this with the direction turned round, to spot an arrow key that runs across the
// menu.
Move move_of(int key, bool horizontal) {
  switch (key) {
    case key::home: case key::ctrl_a: return Move::first;
    case key::end: return Move::last;
    case key::pgup: case key::ctrl_r: return Move::page_back;
    case key::pgdn: case key::ctrl_n: return Move::page_forward;
    default: break;
  }
  if (horizontal) {
    if (key == key::left || key == key::ctrl_s) return Move::back;
    if (key == key::right || key == key::ctrl_d) return Move::forward;
  } else {
    if (key == key::up || key == key::ctrl_e) return Move::back;
    if (key == key::down || key == key::ctrl_x) return Move::forward;
  }
  return Move::none;
}

// One run of one window's menu, made by n4run for a live window. Positions are indices into
// items_, while the window record and menu_state hold item handles; collect rebuilds the list
// after outside code may have changed the chain.
class MenuRun {
 public:
  explicit MenuRun(int window) : window_(window), serial_(window_at(window).serial) {}

  int run();

 private:
  struct Layout {
    bool explicit_places = false;
    int rows = 0, columns = 1, item_width = 1, visible = 0;
  };

  // A live handle is not proof enough: the record may have been freed and taken again for another
  // window, which the serial tells apart.
  bool alive() const { return window_is_live(window_) && window_at(window_).serial == serial_; }
  WindowRecord& win() const { return window_at(window_); }

  void collect();
  Layout layout() const;
  int index_of(int item) const;
  bool selectable(int index) const { return !item_at(items_[index]).inert; }
  int first_selectable_from(int index, int step) const;
  int nearest_selectable(int index, int step) const;
  bool make_visible(int index);
  void draw_item(int index, bool highlighted);
  void draw_all();
  void set_highlight(int index);
  void move(Move m);
  int hot_key_search(int key);
  int read_key() const;
  int leave(int result);

  int window_;
  uint32_t serial_;
  int previous_current_ = -1;
  std::vector<int> items_;  // the window's items in chain order
  int highlight_ = -1;      // index into items_
  int first_ = 0;           // index of the first visible item (automatic layout)
};

// The highlight is carried over by handle, not by index, and becomes -1 if its item has left the
// chain.
void MenuRun::collect() {
  const int highlighted = highlight_ >= 0 && highlight_ < static_cast<int>(items_.size())
                              ? items_[highlight_]
                              : -1;
  items_.clear();
  for (int item = win().first_item; item_is_live(item); item = item_at(item).next)
    items_.push_back(item);
  highlight_ = highlighted >= 0 ? index_of(highlighted) : -1;
}

// With width 32, height 5 and item_width 10 there are (32 - 2) / 10 = 3 columns and 15 visible
// items; with item_width 0 an item takes all 30 cells, in one column.
MenuRun::Layout MenuRun::layout() const {
  const WindowRecord& w = win();
  Layout l;
  l.explicit_places = !items_.empty() && item_at(items_.front()).row >= 0;
  l.item_width = std::max(1, w.item_width > 0 ? w.item_width : w.width - 2);
  l.columns = std::max(1, (w.width - 2) / l.item_width);
  l.rows = std::max(0, w.height);
  l.visible = l.explicit_places ? static_cast<int>(items_.size()) : l.rows * l.columns;
  return l;
}

int MenuRun::index_of(int item) const {
  for (int i = 0; i < static_cast<int>(items_.size()); ++i)
    if (items_[i] == item) return i;
  return -1;
}

// The first selectable item from `index` going by `step` (+1 or -1), wrapping
// round the chain; -1 when every item is inert.
int MenuRun::first_selectable_from(int index, int step) const {
  const int n = static_cast<int>(items_.size());
  for (int k = 0; k < n; ++k) {
    // The remainder of a negative number is negative or zero in C++, so n is added: index -1 of 5
    // items gives 4, the last.
    const int i = ((index + step * k) % n + n) % n;
    if (selectable(i)) return i;
  }
  return -1;
}

// The selectable item nearest `index` going by `step` without wrapping, or
// else going the other way; -1 when every item is inert.
int MenuRun::nearest_selectable(int index, int step) const {
  const int n = static_cast<int>(items_.size());
  for (int i = index; i >= 0 && i < n; i += step)
    if (selectable(i)) return i;
  for (int i = index; i >= 0 && i < n; i -= step)
    if (selectable(i)) return i;
  return -1;
}

bool MenuRun::make_visible(int index) {
  const Layout l = layout();
  if (l.explicit_places || index < 0 || l.visible <= 0) return false;
  const int before = first_;
  // Scrolls no further than needed: with 15 items visible from 0, index 17 makes first_ 17 - 15 +
  // 1 = 3.
  if (index < first_) first_ = index;
  if (index >= first_ + l.visible) first_ = index - l.visible + 1;
  return first_ != before;
}

void MenuRun::draw_item(int index, bool highlighted) {
  const WindowRecord& w = win();
  if (w.output_handle != -1) return;
  const Layout l = layout();
  const ItemRecord& it = item_at(items_[index]);
  int row = 0, column = 0;
  if (l.explicit_places) {
    row = it.row;
    column = it.column;
  } else {
    const int slot = index - first_;
    if (slot < 0 || slot >= l.visible) return;
    // A horizontal menu fills row by row, a vertical one column by column. With 5 rows, 3 columns
    // and items 10 wide, slot 6 is row 2, column 1 when horizontal and row 1, column 11 when
    // vertical.
    if (w.horizontal) {
      row = slot / l.columns;
      column = (slot % l.columns) * l.item_width + 1;
    } else {
      row = slot % l.rows;
      column = (slot / l.rows) * l.item_width + 1;
    }
  }
  if (row < 0 || row >= w.height || column < 0 || column >= w.width) return;
  const char* text = it.text == nullptr ? "" : it.text;
  const int length = std::min({static_cast<int>(std::strlen(text)), l.item_width, w.width - column});
  const int r = w.top + row, c = w.left + column;
  auto out = [&](int from, int count, int attribute) {
    if (count > 0) video_write(r, c + from, text + from, count, static_cast<uint8_t>(attribute));
  };
  const std::string& typed = menu_state().typed;
  if (highlighted) {
    const int marked = w.hot_key_mode == 2 ? std::min(static_cast<int>(typed.size()), length) : 0;
    out(0, marked, w.highlight_attribute | 136);
    out(marked, length - marked, w.highlight_attribute);
    return;
  }
  const int mark = it.hot_key_mark;
  if (w.hot_key_mode == 1 && !it.inert && mark >= 0 && mark < length) {
    out(0, mark, it.attribute);
    out(mark, 1, it.attribute | 8);
    out(mark + 1, length - mark - 1, it.attribute);
  } else {
    out(0, length, it.attribute);
  }
}

void MenuRun::draw_all() {
  const Layout l = layout();
  const int n = static_cast<int>(items_.size());
  if (!l.explicit_places) {
    // Slots past the last item are blanked, so a scrolled page leaves nothing behind.
    const WindowRecord& w = win();
    for (int slot = 0; slot < l.visible; ++slot) {
      if (first_ + slot < n || w.output_handle != -1) continue;
      const int row = w.horizontal ? slot / l.columns : slot % l.rows;
      const int column = (w.horizontal ? slot % l.columns : slot / l.rows) * l.item_width + 1;
      const int count = std::min(l.item_width, w.width - column);
      if (count > 0)
        video_fill(w.top + row, w.left + column, w.top + row, w.left + column + count - 1, ' ',
                   static_cast<uint8_t>(w.text_attribute));
    }
  }
  for (int i = 0; i < n; ++i) draw_item(i, i == highlight_);
}

void MenuRun::set_highlight(int index) {
  if (index < 0) return;
  const int old = highlight_;
  highlight_ = index;
  win().highlighted = static_cast<int16_t>(items_[index]);
  if (make_visible(index)) {
    draw_all();
    return;
  }
  if (old >= 0 && old != index) draw_item(old, false);
  draw_item(index, true);
}

void MenuRun::move(Move m) {
  const int n = static_cast<int>(items_.size());
  if (n == 0 || highlight_ < 0) return;
  const Layout l = layout();
  // Forward and back wrap round the ends; the page moves stop there. With 15 visible and the
  // highlight at 8 of 20 items, page forward aims at min(23, 19) = 19.
  const int page = std::max(1, l.explicit_places ? n : l.visible);
  int target = -1;
  switch (m) {
    case Move::forward: target = first_selectable_from(highlight_ + 1, +1); break;
    case Move::back: target = first_selectable_from(highlight_ - 1, -1); break;
    case Move::first: target = nearest_selectable(0, +1); break;
    case Move::last: target = nearest_selectable(n - 1, -1); break;
    case Move::page_forward: target = nearest_selectable(std::min(highlight_ + page, n - 1), +1); break;
    case Move::page_back: target = nearest_selectable(std::max(highlight_ - page, 0), -1); break;
    case Move::none: return;
  }
  // Cleared first, because in typed search draw_item would mark the old letters on the new item.
  menu_state().typed.clear();
  set_highlight(target);
}

// The item a typed key moves to, or -1 when nothing matches.
int MenuRun::hot_key_search(int key) {
  const WindowRecord& w = win();
  const int n = static_cast<int>(items_.size());
  if (w.hot_key_mode == 1) {
    const bool fold_case = w.ignore_case && key <= 126;
    // From the item after the highlight round to the highlight itself, so that
    // repeating a key steps through the items that share it.
    const int from = highlight_ < 0 ? n - 1 : highlight_;
    for (int step = 1; step <= n; ++step) {
      const int i = (from + step) % n;
      if (!selectable(i)) continue;
      const int hot = item_at(items_[i]).hot_key;
      if (hot == key || (fold_case && hot <= 126 && fold(hot) == fold(key))) return i;
    }
    return -1;
  }
  if (w.hot_key_mode == 2) {
    std::string& typed = menu_state().typed;
    if (key > 255 || static_cast<int>(typed.size()) >= kTypedSearchMax) return -1;
    // The letter is tried at the end of the typed text and taken off again if no item matches, so
    // a wrong key keeps the earlier search. With "Open" before "Options", O and p stay on Open, t
    // moves to Options, and a following x leaves "Opt".
    typed.push_back(static_cast<char>(key));
    for (int i = 0; i < n; ++i) {
      if (!selectable(i)) continue;
      const std::string_view text = item_at(items_[i]).text;
      if (text.size() < typed.size()) continue;
      bool same = true;
      for (size_t k = 0; k < typed.size() && same; ++k) {
        const int a = static_cast<unsigned char>(text[k]), b = static_cast<unsigned char>(typed[k]);
        same = w.ignore_case ? fold(a) == fold(b) : a == b;
      }
      if (same) return i;
    }
    typed.pop_back();
  }
  return -1;
}

int MenuRun::read_key() const {
  const n4key_source hook = menu_state().key_hook;
  return hook != nullptr ? hook() : w4read_keystroke();
}

// Call it only while alive() holds, since it reads and takes down the window through its handle.
int MenuRun::leave(int result) {
  const int attribute = win().item_attribute;
  w4message_line("", attribute);
  w4take_down(window_);
  w4make_current(previous_current_);
  return result;
}

// Shows the menu and turns keys into moves and choices until something ends it. The result is an
// item's value, an exit key, a key in the return range, a negative result of an action or
// reaction, or the arrow key that left a pull-down. It is 0 for a menu without items; an action or
// reaction that disposes of the window ends the run with its own result.
int MenuRun::run() {
  MenuState& m = menu_state();
  previous_current_ = w4make_current(window_);
  win().redraw = false;
  m.typed.clear();
  collect();
  const Layout l = layout();
  if (items_.empty() || (!win().unsized && !l.explicit_places && (l.rows <= 0 || win().width <= 0))) {
    w4make_current(previous_current_);
    return 0;
  }
  w4show(window_);

  first_ = 0;
  const int start = win().start_item;
  int index = item_is_live(start) ? index_of(start) : -1;
  // A start item that is gone, inert or in another chain gives way to the first selectable one. If
  // every item is inert there is no highlight (-1), and the code below must allow for that.
  if (index < 0 || !selectable(index)) index = first_selectable_from(0, +1);
  highlight_ = index;
  if (index >= 0) win().highlighted = static_cast<int16_t>(items_[index]);
  make_visible(index);
  draw_all();

  int handed = 0;  // a key handed on by an action or a hot key
  for (;;) {
    w4make_current(window_);
    collect();
    if (win().redraw) {
      win().redraw = false;
      if (!win().shown) w4show(window_);
      draw_all();
    }
    int key = 0;
    // An inner menu left with this window's exit_key1 hands that key back; dropping it closes only
    // the inner menu. A handed exit_key2 goes on to the key tests, where it can close this menu
    // too.
    if (handed != 0 && handed != win().exit_key1) {
      key = handed;
      handed = 0;
    } else {
      handed = 0;
      const ItemRecord* it = highlight_ >= 0 ? &item_at(items_[highlight_]) : nullptr;
      if (it != nullptr && it->reaction != nullptr) {
        const n4action reaction = it->reaction;
        m.choosing_item = items_[highlight_];  // a reaction may be the sub-menu runner
        const int result = reaction(it->value);
        // The window may be gone now, so its record must not be touched, not even by leave.
        if (!alive()) return result;
        if (result < 0) return leave(result);
        // A positive result counts as a key: on a bar whose reactions run pull-downs, the right
        // arrow that closed one pull-down moves the bar to the next item, whose reaction then
        // opens its own.
        key = result == 0 ? read_key() : result;
      } else {
        w4message_line(it != nullptr && it->note != nullptr ? it->note : "", win().item_attribute);
        key = read_key();
      }
      if (!alive()) return 0;
      collect();
    }

    const bool horizontal = win().horizontal;
    if (const Move mv = move_of(key, horizontal); mv != Move::none) {
      move(mv);
      continue;
    }
    if (move_of(key, !horizontal) != Move::none) {
      if (win().pull_down) return leave(key);  // the bar moves on to the next pull-down
      continue;
    }
    if (key == key::enter) {
      m.typed.clear();
      if (highlight_ < 0) continue;
      // A copy, since the action may add items, which can move the records in the pool.
      const ItemRecord it = item_at(items_[highlight_]);
      if (it.action == nullptr && it.reaction == nullptr) return leave(it.value);
      if (it.action == nullptr) continue;
      m.choosing_item = items_[highlight_];
      const int result = it.action(it.value);
      if (!alive()) return result;  // the action disposed of this menu
      collect();
      if (result < 0) return leave(result);
      if (!win().redraw && highlight_ >= 0) draw_item(highlight_, true);
      if (result > 0) handed = result;
      continue;
    }
    if (key == key::backspace) {
      if (!m.typed.empty()) {
        m.typed.pop_back();
        if (highlight_ >= 0) draw_item(highlight_, true);
      }
      continue;
    }
    // Tested before the hot keys, so an exit key leaves the menu even when an item has it as its
    // hot key.
    if (key == win().exit_key1 || key == win().exit_key2) return leave(key);
    if (key <= 0 || key > kHighestKey) continue;
    const int found = hot_key_search(key);
    if (found >= 0) {
      set_highlight(found);
      draw_item(found, true);
      // Choosing goes through the Enter branch on the next pass, which skips the reaction and the
      // note because a key is waiting.
      if (item_at(items_[found]).choose_on_hot_key) handed = key::enter;
      continue;
    }
    if (key >= win().return_low && key <= win().return_high) return leave(key);
  }
}

}  // namespace

int n4run(int window) {
  if (!window_is_live(window)) return 0;
  MenuRun run(window);
  return run.run();
}

int n4submenu(int) {
  // Read before n4run, since the inner menu sets choosing_item for its own items.
  const int item = menu_state().choosing_item;
  if (!item_is_live(item) || item_at(item).link == nullptr) return 0;
  // The link is followed at the time of choosing, so the variable may be filled in after the item
  // is made.
  return n4run(*item_at(item).link);
}
