// The window pool, the stacking chain and the window buffers.
#include "toolkit/window_pool.h"

#include <cstring>
#include <new>

namespace toolkit {

// A window taken here is in no chain and has no size yet. The record reference is taken after
// pool_take, because a growing pool may move its records.
int window_take() {
  WindowState& s = window_state();
  const int handle = pool_take(s.windows, kWindowPoolFirst, kWindowPoolGrowth);
  if (handle < 0) return -1;
  WindowRecord& w = s.windows[handle];
  w.serial = s.next_serial++;
  w.exit_key1 = s.default_exit1;
  w.exit_key2 = s.default_exit2;
  w.return_low = s.default_low;
  w.return_high = s.default_high;
  return handle;
}

// Looking at the tail is enough: shown windows stand after those not shown, so a tail that is not
// shown means that no window is.
int window_top_shown() {
  const WindowState& s = window_state();
  if (s.chain_tail >= 0 && s.windows[s.chain_tail].shown) return s.chain_tail;
  return -1;
}

// For a window in no chain both links are -1 and neither end names it, so the call changes
// nothing. Taking B out of A, B, C joins A and C and leaves B's own links at -1.
void chain_unlink(int window) {
  WindowState& s = window_state();
  WindowRecord& w = s.windows[window];
  if (w.previous >= 0)
    s.windows[w.previous].next = w.next;
  else if (s.chain_head == window)
    s.chain_head = w.next;
  if (w.next >= 0)
    s.windows[w.next].previous = w.previous;
  else if (s.chain_tail == window)
    s.chain_tail = w.previous;
  w.next = w.previous = -1;
}

// The window must be out of the chain already: its links are overwritten, and old neighbours would
// go on pointing at it.
void chain_push_head(int window) {
  WindowState& s = window_state();
  WindowRecord& w = s.windows[window];
  w.previous = -1;
  w.next = static_cast<int16_t>(s.chain_head);
  if (s.chain_head >= 0) s.windows[s.chain_head].previous = static_cast<int16_t>(window);
  s.chain_head = window;
  if (s.chain_tail < 0) s.chain_tail = window;
}

// Has the same precondition as chain_push_head. In an empty chain the window becomes both tail and
// head.
void chain_push_tail(int window) {
  WindowState& s = window_state();
  WindowRecord& w = s.windows[window];
  w.next = -1;
  w.previous = static_cast<int16_t>(s.chain_tail);
  if (s.chain_tail >= 0) s.windows[s.chain_tail].next = static_cast<int16_t>(window);
  s.chain_tail = window;
  if (s.chain_head < 0) s.chain_head = window;
}

namespace {

// Cells in one saved copy of the outer rectangle; 0 for an empty window.
size_t outer_cells(const WindowRecord& w) {
  const int rows = w.outer_height(), cols = w.outer_width();
  return rows > 0 && cols > 0 ? static_cast<size_t>(rows) * static_cast<size_t>(cols) : 0;
}

// The cells are blanked, not carried over, so the caller has to save the contents again. A buffer
// that the window does not have counts as success.
bool resize_one(std::vector<VideoCell>& buffer, bool& has, size_t cells) {
  if (!has) return true;
  try {
    buffer.assign(cells, VideoCell{});
    return true;
  } catch (const std::bad_alloc&) {
    buffer.clear();
    buffer.shrink_to_fit();
    has = false;
    return false;
  }
}

}  // namespace

bool window_resize_buffers(WindowRecord& w) {
  const size_t cells = outer_cells(w);
  // Both buffers are resized before the results are joined, so a failure on the first does not
  // leave the second at the old size.
  const bool image_ok = resize_one(w.image, w.has_image, cells);
  const bool under_ok = resize_one(w.under, w.has_under, cells);
  return image_ok && under_ok;
}

void window_save_rect(const WindowRecord& w, std::vector<VideoCell>& into) {
  const size_t cells = outer_cells(w);
  // A dropped buffer, or one made for another outer size, is skipped, since its cells would not
  // match the rectangle row by row.
  if (cells == 0 || into.size() != cells) return;
  video_save(w.outer_top(), w.outer_left(), w.outer_bottom(), w.outer_right(), into.data());
}

void window_restore_rect(const WindowRecord& w, const std::vector<VideoCell>& from) {
  const size_t cells = outer_cells(w);
  if (cells == 0 || from.size() != cells) return;
  video_restore(w.outer_top(), w.outer_left(), w.outer_bottom(), w.outer_right(), from.data());
}

void window_paint_frame(const WindowRecord& w) {
  const int top = w.outer_top(), left = w.outer_left();
  const int bottom = w.outer_bottom(), right = w.outer_right();
  if (bottom < top || right < left) return;
  video_fill(top, left, bottom, right, ' ', static_cast<uint8_t>(w.text_attribute));
  if (w.has_border) {
    const auto a = static_cast<uint8_t>(w.border_attribute);
    const int outer_h = w.outer_height(), outer_w = w.outer_width();
    // The sides stop short of the corners, which are put last: an outer width of 12 runs c from 1
    // to 10.
    for (int c = 1; c <= outer_w - 2; ++c) {
      video_put(top, left + c, w.border[kTop], a);
      video_put(bottom, left + c, w.border[kBottom], a);
    }
    for (int r = 1; r <= outer_h - 2; ++r) {
      video_put(top + r, left, w.border[kLeftSide], a);
      video_put(top + r, right, w.border[kRightSide], a);
    }
    video_put(top, left, w.border[kTopLeft], a);
    video_put(top, right, w.border[kTopRight], a);
    video_put(bottom, left, w.border[kBottomLeft], a);
    video_put(bottom, right, w.border[kBottomRight], a);
  }
  if (w.title != nullptr) {
    const int length = static_cast<int>(std::strlen(w.title));
    // An odd remainder goes to the right: width 21 and length 6 give column 7, with 8 cells after
    // the title.
    const int column = w.title_column == -1 ? (w.outer_width() - length) / 2 : w.title_column;
    video_write(top + w.title_row, left + column, w.title, length,
                static_cast<uint8_t>(w.title_attribute));
  }
}

// The handle is kept and reused while its window is live; otherwise a new one is defined. It joins
// at the head because it is not marked as shown.
int window_full_screen() {
  WindowState& s = window_state();
  if (window_is_live(s.full_screen)) return s.full_screen;
  const int handle = window_take();
  if (handle < 0) return -1;
  WindowRecord& w = window_at(handle);
  w.top = 0;
  w.left = 0;
  w.height = static_cast<int16_t>(kScreenRows);
  w.width = static_cast<int16_t>(video_columns());
  s.full_screen = handle;
  chain_push_head(handle);
  return handle;
}

}  // namespace toolkit
