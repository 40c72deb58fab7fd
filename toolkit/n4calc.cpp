// Sizing and placing menu windows: pop-up menus (n4calc) and pull-down bars
// (n4pulldown), with the sub-menus their items run.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/e4error.h"
#include "toolkit/item_pool.h"
#include "toolkit/n4.h"
#include "toolkit/w4.h"
#include "toolkit/window_pool.h"

using namespace toolkit;

namespace {

int text_length(const char* text) { return text == nullptr ? 0 : static_cast<int>(std::strlen(text)); }

bool runs_submenu(const ItemRecord& it) { return it.action == n4submenu || it.reaction == n4submenu; }

// The window an item's link names, or -1.
int linked_window(const ItemRecord& it) {
  if (it.link == nullptr) return -1;
  return window_is_live(*it.link) ? *it.link : -1;
}

// Sets a window's border again on its present inner area (w4edge_chars works
// on the current window).
void set_border_again(int window, const std::array<uint8_t, 8>& border, int attribute) {
  const int previous = w4make_current(window);
  char chars[9] = {};
  for (size_t i = 0; i < border.size(); ++i) chars[i] = static_cast<char>(border[i]);
  w4edge_chars(chars, attribute);
  w4save_under();
  if (previous >= 0) w4make_current(previous);
}

// The windows n4calc is sizing, outermost first. Sub-menus linked in a
// circle would size each other for ever, and the deepest call would leave the
// outer menu placed where its own sub-menu dropped it: a window that is
// already being sized is left as its outer call places it. The depth limit
// bounds the nesting of menus that are all different.
constexpr int kSubmenuDepthLimit = 16;
std::vector<int> being_sized;

bool sizing(int window) {
  return std::find(being_sized.begin(), being_sized.end(), window) != being_sized.end();
}

class SizingGuard {
 public:
  explicit SizingGuard(int window) { being_sized.push_back(window); }
  ~SizingGuard() { being_sized.pop_back(); }
  SizingGuard(const SizingGuard&) = delete;
  SizingGuard& operator=(const SizingGuard&) = delete;
};

}  // namespace

int n4calc(int window, int row, int column) {
  if (!window_is_live(window)) return e4report(E4::window, "(n4calc)");
  if (sizing(window) || static_cast<int>(being_sized.size()) >= kSubmenuDepthLimit) return 0;
  const SizingGuard guard(window);
  const int columns = video_columns();
  {
    WindowRecord& w = window_at(window);
    if (!w.has_border) {
      w.has_border = true;
      std::memcpy(w.border.data(), kSingleBorder, w.border.size());
      w.border_attribute = 7;
    }
  }
  int width = std::max(0, text_length(window_at(window).title) - 2);
  int count = 0;
  for (int item = window_at(window).first_item; item_is_live(item); item = item_at(item).next) {
    ItemRecord& it = item_at(item);
    it.row = it.column = -1;
    width = std::max(width, text_length(it.text));
    ++count;
  }
  const int height = std::clamp(count, 0, std::max(0, kScreenRows - row - 2));
  width = std::min(width + 2, columns - 2);
  if (column + width + 2 > columns) column = columns - width - 2;

  WindowRecord& w = window_at(window);
  w.unsized = false;
  w.top = row + 1;
  w.left = column + 1;
  w.width = width;
  w.height = height;
  const int inner_top = w.top, inner_left = w.left;

  // Sub-menus drop from one row below their item, one column in.
  int index = 0;
  for (int item = window_at(window).first_item; item_is_live(item); ++index) {
    const ItemRecord it = item_at(item);
    const int slot = height > 0 ? index % height : 0;
    const int sub = linked_window(it);
    if (runs_submenu(it) && sub >= 0 && sub != window) n4calc(sub, inner_top + slot + 1, inner_left + 1);
    item = it.next;
  }

  const WindowRecord& again = window_at(window);
  set_border_again(window, again.border, again.border_attribute);
  return 0;
}

int n4pulldown(int window) {
  if (!window_is_live(window)) return e4report(E4::window, "(n4pulldown)");
  const SizingGuard guard(window);  // a pull-down linking back to its bar leaves the bar alone
  {
    WindowRecord& w = window_at(window);
    if (w.unsized || w.top < 0 || w.left < 0) {
      w.top = 0;
      w.left = 0;
    }
    w.unsized = false;
  }
  int column = 1;
  int total = 0;
  for (int item = window_at(window).first_item; item_is_live(item);) {
    ItemRecord& it = item_at(item);
    const int length = text_length(it.text);
    it.row = 0;
    it.column = static_cast<int16_t>(column);
    const int next = it.next;
    const ItemRecord copy = it;
    const int sub = linked_window(copy);
    if (runs_submenu(copy) && sub >= 0 && sub != window) {
      const WindowRecord& bar = window_at(window);
      n4calc(sub, bar.top + 1, bar.left + column);
      window_at(sub).pull_down = true;
    }
    column += length + 3;
    total += length + 3;
    item = next;
  }
  WindowRecord& w = window_at(window);
  w.width = std::max(0, total - 1);
  w.height = 1;
  w.horizontal = true;
  const int previous = w4make_current(window);
  w4save_under();
  if (previous >= 0) w4make_current(previous);
  return 0;
}
