// Defining, changing and disposing of windows; the current window.
#include <cstring>
#include <new>

#include "toolkit/g4.h"
#include "toolkit/item_pool.h"
#include "toolkit/w4.h"
#include "toolkit/window_pool.h"

using namespace toolkit;

namespace {

// Corners far outside any screen only come from a caller's mistake; refusing
// them keeps the sizes and buffer arithmetic small. Corners a little off the
// screen are fine (a message box wider than the screen has a negative left
// column): what lies off the screen is cut when drawn.
constexpr int kCornerLimit = 10000;

bool corner_ok(int v) { return v >= -kCornerLimit && v <= kCornerLimit; }

int current_window() { return window_resolve(-1); }

}  // namespace

int w4box_new(int top, int left, int bottom, int right) {
  if (!corner_ok(top) || !corner_ok(left) || !corner_ok(bottom) || !corner_ok(right)) return -1;
  if (window_full_screen() < 0) return -1;
  const int handle = window_take();
  if (handle < 0) return -1;
  WindowRecord& w = window_at(handle);
  if (top == -1 && left == -1 && bottom == -1 && right == -1) {
    w.unsized = true;  // n4calc or w4show gives it its place
  } else {
    if (bottom < top) bottom = kScreenRows - 1;
    if (right < left) right = video_columns() - 1;
    w.top = top;
    w.left = left;
    w.height = bottom - top + 1;
    w.width = right - left + 1;
  }
  chain_push_head(handle);
  window_state().current = handle;
  return handle;
}

int w4edge_chars(const char* border, int attribute) {
  const int window = current_window();
  if (window < 0) return -1;
  WindowRecord& w = window_at(window);
  if (border == nullptr) {
    if (w.has_border && !w.unsized) {
      w.top -= 1;
      w.left -= 1;
      w.height += 2;
      w.width += 2;
    }
    w.has_border = false;
    return 0;
  }
  // A short string gives blanks for the missing characters.
  const size_t length = strnlen(border, w.border.size());
  w.border.fill(' ');
  for (size_t i = 0; i < length; ++i) w.border[i] = static_cast<uint8_t>(border[i]);
  w.border_attribute = attribute;
  if (!w.has_border && !w.unsized) {
    // The corners given at definition become the border's corners.
    w.top += 1;
    w.left += 1;
    w.height = w.height > 2 ? w.height - 2 : 0;
    w.width = w.width > 2 ? w.width - 2 : 0;
  }
  w.has_border = true;
  return 0;
}

int w4heading(int row, int column, const char* text, int attribute) {
  const int window = current_window();
  if (window < 0) return -1;
  WindowRecord& w = window_at(window);
  w.title_row = row;
  w.title_column = column;
  w.title = text;
  w.title_attribute = attribute;
  return 0;
}

int w4keep_image() {
  const int window = current_window();
  if (window < 0) return -1;
  WindowRecord& w = window_at(window);
  w.has_image = true;
  return window_resize_buffers(w) ? 0 : -1;
}

int w4save_under() {
  const int window = current_window();
  if (window < 0) return -1;
  WindowRecord& w = window_at(window);
  w.has_under = true;
  return window_resize_buffers(w) ? 0 : -1;
}

int w4resize(int height, int width) {
  const int window = current_window();
  if (window < 0) return -1;
  WindowRecord& w = window_at(window);
  if (height > kCornerLimit || width > kCornerLimit) return -1;
  if (height >= 0) w.height = height;
  if (width >= 0) w.width = width;
  return window_resize_buffers(w) ? 0 : -1;
}

int w4dispose(int window) {
  window = window_resolve(window);
  if (window < 0) return -1;
  g4release_window_fields(window);
  item_release_window(window);
  chain_unlink(window);
  WindowState& s = window_state();
  window_at(window) = WindowRecord{};  // frees the buffers; live = false
  if (s.full_screen == window) s.full_screen = -1;
  // The top shown window takes over; with nothing shown there is no current
  // window, and operations on it do nothing until one is made current.
  if (s.current == window) s.current = window_top_shown();
  return 0;
}

int w4make_current(int window) {
  WindowState& s = window_state();
  const int previous = s.current;
  if (window == -1) return previous;
  if (!window_is_live(window)) return -1;
  s.current = window;
  return previous;
}

bool w4is_window(int window) { return window_is_live(window); }

int w4width() {
  const int window = current_window();
  return window < 0 ? 0 : window_at(window).width;
}

int w4height() {
  const int window = current_window();
  return window < 0 ? 0 : window_at(window).height;
}

int w4attribute(int attribute) {
  const int window = current_window();
  if (window < 0) return -1;
  WindowRecord& w = window_at(window);
  const int previous = w.text_attribute;
  if (attribute != -1) w.text_attribute = attribute;
  return previous;
}

int w4output_handle(int handle) {
  const int window = current_window();
  if (window < 0) return -1;
  WindowRecord& w = window_at(window);
  const int previous = w.output_handle;
  w.output_handle = static_cast<int16_t>(handle);
  // A stream bound now stands at the start of the window's current row:
  // what was written before went elsewhere, so the next row is one line end
  // away and the current column is reached with blanks.
  if (handle != previous) {
    w.stream_row = w.row;
    w.stream_column = 0;
  }
  return previous;
}

void w4reset_all() {
  WindowState& s = window_state();
  for (int i = 0; i < static_cast<int>(s.windows.size()); ++i)
    if (s.windows[i].live) g4release_window_fields(i);
  s = WindowState{};
  menu_state() = MenuState{};
}
