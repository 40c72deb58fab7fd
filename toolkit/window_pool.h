// The window pool and the toolkit-wide window state. Internal to the toolkit:
// the w4, n4, g4 and v4 files read and change the records directly.
//
// Windows are plain records in a std::vector addressed by 16-bit handles
// (-1 = none): 10 records at first, growing by 5. A free record has
// live == false and may be taken again by the next w4box_new.
//
// REQUIRES of callers: check a handle with window_is_live before window_at,
// and never keep the reference across anything that may define a window
// (w4box_new, w4notice, a menu run, an action): the pool may grow and move.
// The same goes for the item pool (item_pool.h) and the field pool
// (field_pool.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/video.h"
#include "toolkit/handle_pool.h"

namespace toolkit {

constexpr int kWindowPoolFirst = 10;
constexpr int kWindowPoolGrowth = 5;

constexpr int kNewTextAttribute = 30;      // yellow on blue
constexpr int kNewFieldAttribute = 112;    // black on grey
constexpr int kNewItemAttribute = 14;      // yellow on black
constexpr int kNewHighlightAttribute = 112;

// The 8 border characters, in the order of w4.h's border strings.
enum BorderPart { kTop, kBottom, kLeftSide, kRightSide, kTopLeft, kTopRight, kBottomLeft, kBottomRight };

struct WindowRecord {
  // Stacking chain: from the head through windows not shown (most recently
  // defined or taken down first) to the shown ones, bottom to top.
  int16_t next = -1, previous = -1;
  int16_t output_handle = -1;       // -1: the screen; else a DOS handle
  int top = 0, left = 0;            // absolute row and column of the inner area
  int row = 0, column = 0;          // position after the last write
  // Handle windows: where the stream stands. After a piece that fills the
  // width this is the end of that row, while `row` and `column` have moved
  // on to the start of the next.
  int stream_row = 0, stream_column = 0;
  int width = 0, height = 0;        // inner columns and rows
  bool shown = false;
  bool unsized = false;             // defined with -1 corners; sized by n4calc or w4show
  bool has_border = false;
  std::array<uint8_t, 8> border{};  // code page 437 bytes
  int border_attribute = 0;
  int text_attribute = kNewTextAttribute;
  // Saved copies of the outer rectangle (border included), row-major; empty =
  // no buffer. `image` is the window's own appearance, `under` the screen
  // beneath it.
  std::vector<VideoCell> image, under;
  bool has_image = false, has_under = false;
  int title_row = 0, title_column = 0;      // relative to the outer rectangle; -1 = centred
  const char* title = nullptr;              // the caller's text: must outlive the window
  int title_attribute = 0;

  // Entry fields (field_pool.h).
  int16_t first_field = -1, last_field = -1;
  int16_t release = -1;                // non-zero: fields released after a form read
  char left_delimiter = 0, right_delimiter = 0;
  int field_attribute = kNewFieldAttribute;

  // Menu (item_pool.h, n4.h).
  int16_t first_item = -1, last_item = -1, start_item = -1;
  bool horizontal = false;
  int item_width = 0;                  // 0: the window width - 2
  int16_t hot_key_mode = 1;            // 0 none, 1 hot keys, 2 typed search
  bool ignore_case = true;
  int item_attribute = kNewItemAttribute;
  int highlight_attribute = kNewHighlightAttribute;
  bool redraw = false, pull_down = false;
  int exit_key1 = 27, exit_key2 = 3, return_low = 0, return_high = 0;
  int16_t highlighted = -1;            // item highlighted by the running or last run menu

  bool live = false;
  uint32_t serial = 0;                 // tells a reused handle from the window it replaced

  // Outer rectangle, border included.
  int outer_top() const { return top - (has_border ? 1 : 0); }
  int outer_left() const { return left - (has_border ? 1 : 0); }
  int outer_bottom() const { return top + height - 1 + (has_border ? 1 : 0); }
  int outer_right() const { return left + width - 1 + (has_border ? 1 : 0); }
  int outer_height() const { return height + (has_border ? 2 : 0); }
  int outer_width() const { return width + (has_border ? 2 : 0); }
};

// Toolkit-wide window state: one place, reset by w4reset_all.
struct WindowState {
  std::vector<WindowRecord> windows;
  int current = -1;
  int chain_head = -1, chain_tail = -1;  // the tail is the top window when it is shown
  int full_screen = -1;
  int message_length = 0;                // length of the last message-line text
  // The menu defaults that new windows copy (n4defaults).
  int default_exit1 = 27, default_exit2 = 3, default_low = 0, default_high = 0;
  uint32_t next_serial = 1;
};

// Inline: every write of every report line asks for these.
inline WindowState the_window_state;

inline WindowState& window_state() { return the_window_state; }

inline bool window_is_live(int window) {
  const auto& pool = the_window_state.windows;
  return window >= 0 && window < static_cast<int>(pool.size()) && pool[window].live;
}
// REQUIRES: window_is_live(window).
inline WindowRecord& window_at(int window) { return the_window_state.windows[window]; }
// The current window when `window` is -1; -1 when that is not a live window.
inline int window_resolve(int window) {
  if (window == -1) window = the_window_state.current;
  return window_is_live(window) ? window : -1;
}
// Takes a free record set to a new window's defaults (not in the chain);
// -1 when the pool cannot grow.
int window_take();
// The full-screen window (0, 0, 24, 79), defined when missing.
int window_full_screen();
// The top shown window, or -1.
int window_top_shown();

// Stacking chain.
void chain_unlink(int window);
void chain_push_head(int window);
void chain_push_tail(int window);

// Buffers: reallocates the image and under buffers that exist to the
// window's present outer size. Returns false when memory ran out (the buffer
// is then dropped: the window is no longer saved or restored).
bool window_resize_buffers(WindowRecord& w);
void window_save_rect(const WindowRecord& w, std::vector<VideoCell>& into);
void window_restore_rect(const WindowRecord& w, const std::vector<VideoCell>& from);
// Clears the outer rectangle with the text attribute, then border and title.
void window_paint_frame(const WindowRecord& w);

}  // namespace toolkit
