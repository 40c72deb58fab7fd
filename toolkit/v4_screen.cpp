// The browse and edit screen: start, the two modes, and the end.
#include "toolkit/v4_screen.h"

#include <algorithm>
#include <cstring>

#include "engine/d4.h"
#include "toolkit/g4.h"
#include "toolkit/n4.h"
#include "toolkit/w4.h"
#include "toolkit/window_pool.h"

namespace toolkit {
namespace {

v4hook row_hook = nullptr;

constexpr int kBrowseFirstRow = 3;
constexpr int kBrowseRowsTaken = 3 + 1;  // headings above the rows, border row below

void set_switch_label(const char* text) {
  V4Screen& s = v4_screen();
  s.switch_label.fill('\0');
  std::memcpy(s.switch_label.data(), text, std::min<size_t>(std::strlen(text), s.switch_label.size() - 1));
}

}  // namespace

V4Screen& v4_screen() {
  static V4Screen s;
  return s;
}

v4hook v4_current_row_hook() { return row_hook; }

bool v4_can_switch() {
  const V4Screen& s = v4_screen();
  return s.field_list != nullptr && s.edit_form != nullptr;
}

void v4_enter_mode(V4Mode mode) {
  V4Screen& s = v4_screen();
  s.mode = mode;
  const v4routine routine = mode == V4Mode::edit ? s.edit_form : s.field_list;
  int window = routine ? routine() : -1;
  if (!w4is_window(window)) window = w4make_current(-1);
  s.data_window = window;
  const int first = g4first_field(window);
  if (mode == V4Mode::edit) {
    s.rows = 1;
    s.first_row = first >= 0 ? g4field_row(first) : 0;
    set_switch_label("Browse");
  } else {
    const int height = window_is_live(window) ? window_at(window).height : 0;
    s.rows = std::max(1, height - kBrowseRowsTaken);
    s.first_row = kBrowseFirstRow;
    set_switch_label("Edit  ");
  }
  s.cursor_column = first >= 0 ? g4field_column(first) : 0;
  s.row_index = 0;
  s.rows_filled = 0;
  s.row_records.assign(static_cast<size_t>(s.rows), 0);
}

}  // namespace toolkit

using namespace toolkit;

void v4row_hook(v4hook hook) { row_hook = hook; }

namespace {

// Frees the screen's windows and clears the key hook however the screen
// ends; only a normal end touches the screen (a script that runs dry in a
// test leaves it to be read).
class ScreenRun {
 public:
  ScreenRun() { v4_screen().running = true; }
  ~ScreenRun() {
    V4Screen& s = v4_screen();
    // The table is left on the record the user left current. (An engine
    // error here shows its window, which reads a key: nothing may escape.)
    try {
      if (s.current > 0) d4goto_record(s.current);
    } catch (...) {
    }
    if (w4is_window(s.data_window)) w4dispose(s.data_window);
    if (w4is_window(s.bar)) {
      if (finished_) w4take_down(s.bar);
      w4dispose(s.bar);
    }
    n4key_hook(nullptr);
    v4_dispose_menus();
    if (finished_) w4wipe(-1);
    s.running = false;
  }
  ScreenRun(const ScreenRun&) = delete;
  ScreenRun& operator=(const ScreenRun&) = delete;
  void finished() { finished_ = true; }

 private:
  bool finished_ = false;
};

}  // namespace

int v4table_screen(v4routine field_list, v4routine edit_form) {
  if (d4pick_table(-1) < 0) return r4error;
  V4Screen& s = v4_screen();
  s = V4Screen{};
  ScreenRun run;

  w4wipe(-1);
  s.field_list = field_list;
  s.edit_form = edit_form;

  // Reread the current record, or start at the first when past the end.
  if (d4at_end()) {
    d4first_record();
  } else {
    d4step(1);
    d4step(-1);
  }
  s.current = d4at_end() ? 0 : d4record_number();

  v4_enter_mode(V4Mode::edit);
  v4_redisplay();

  v4_build_menus();
  n4key_hook(v4_key_hook);
  n4run(s.bar);
  run.finished();
  return 0;
}
