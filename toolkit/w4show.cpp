// Showing and taking down windows: the stacking chain with the image and
// under buffers.
#include "toolkit/w4.h"
#include "toolkit/window_pool.h"

using namespace toolkit;

namespace {

// A window defined with -1 corners that nothing has sized takes the whole
// screen from the top-left corner.
void fix_unsized(WindowRecord& w) {
  if (!w.unsized) return;
  const int b = w.has_border ? 1 : 0;
  w.top = b;
  w.left = b;
  w.height = kScreenRows - 2 * b;
  w.width = video_columns() - 2 * b;
  w.unsized = false;
  window_resize_buffers(w);
}

void refresh_top_image() {
  const int top = window_top_shown();
  if (top < 0) return;
  WindowRecord& t = window_at(top);
  if (t.has_image) window_save_rect(t, t.image);
}

}  // namespace

int w4show(int window) {
  window = window_resolve(window);
  if (window < 0) return -1;
  WindowState& s = window_state();
  s.current = window;
  WindowRecord& w = window_at(window);
  if ((window_top_shown() == window && w.shown) || w.output_handle != -1) return 0;
  refresh_top_image();
  WindowRecord& me = window_at(window);
  fix_unsized(me);
  if (me.has_under) window_save_rect(me, me.under);
  if (me.has_image && me.shown)
    window_restore_rect(me, me.image);  // it was covered: its own look comes back
  else
    window_paint_frame(me);
  me.shown = true;
  chain_unlink(window);
  chain_push_tail(window);
  return 0;
}

int w4take_down(int window) {
  window = window_resolve(window);
  if (window < 0) return -1;
  WindowState& s = window_state();
  const int current_before = s.current;
  if (!window_at(window).shown) return 0;
  refresh_top_image();
  const bool was_top = window_top_shown() == window;
  WindowRecord& w = window_at(window);
  w.shown = false;
  if (was_top && w.has_under) {
    window_restore_rect(w, w.under);
  } else {
    // Nothing exact to put back: clear the rectangle and let every window
    // that keeps its image draw itself again, bottom to top.
    video_fill(w.outer_top(), w.outer_left(), w.outer_bottom(), w.outer_right(), ' ',
               static_cast<uint8_t>(w.text_attribute));
    for (int h = s.chain_head; h >= 0; h = window_at(h).next) {
      const WindowRecord& other = window_at(h);
      if (other.shown && other.has_image) window_restore_rect(other, other.image);
    }
  }
  chain_unlink(window);
  chain_push_head(window);
  const int top = window_top_shown();
  s.current = top >= 0 ? top : current_before;
  return 0;
}
