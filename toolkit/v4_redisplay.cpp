// Redisplay of the browse and edit screen: every row from the current
// record's row upwards and downwards, the deletion marks and the cursor.
#include <algorithm>

#include "engine/d4.h"
#include "toolkit/g4.h"
#include "toolkit/v4_screen.h"
#include "toolkit/w4.h"

namespace toolkit {
namespace {

constexpr int kPlainFieldAttribute = 7;

// Makes the data window current for the life of the object.
class OnDataWindow {
 public:
  OnDataWindow() : previous_(w4make_current(v4_screen().data_window)) {}
  ~OnDataWindow() {
    if (w4is_window(previous_)) w4make_current(previous_);
  }
  OnDataWindow(const OnDataWindow&) = delete;
  OnDataWindow& operator=(const OnDataWindow&) = delete;

 private:
  int previous_;
};

}  // namespace

void v4_call_row_hook(int window_row) {
  if (const v4hook hook = v4_current_row_hook()) {
    const int window = v4_screen().data_window;
    const int previous = w4make_current(window);
    hook(window, window_row);
    if (w4is_window(previous)) w4make_current(previous);
  }
}

void v4_show_row(int row) {
  const V4Screen& s = v4_screen();
  if (!w4is_window(s.data_window)) return;
  OnDataWindow on_data;
  const int window_row = s.first_row + row;
  for (int f = g4first_field(s.data_window); f >= 0; f = g4next_field(f)) {
    if (s.mode == V4Mode::browse) g4move_field(f, window_row);
    g4field_attribute(f, kPlainFieldAttribute);
  }
  v4_call_row_hook(window_row);
  v4_show_mark();
  g4show_all(s.data_window);
}

void v4_show_mark() {
  const V4Screen& s = v4_screen();
  if (!w4is_window(s.data_window)) return;
  OnDataWindow on_data;
  const int first = g4first_field(s.data_window);
  if (first >= 0) w4text_at(g4field_row(first), g4field_column(first) - 1, d4is_deleted() ? "*" : " ");
}

void v4_place_cursor() {
  const V4Screen& s = v4_screen();
  if (!w4is_window(s.data_window)) return;
  OnDataWindow on_data;
  w4cursor_at(s.first_row + s.row_index, s.cursor_column);
}

void v4_redisplay() {
  V4Screen& s = v4_screen();
  if (!w4is_window(s.data_window)) return;
  s.top_record = s.current;
  if (s.current > 0) {
    d4goto_record(s.current);
    if (s.row_index > 0 && d4step(-s.row_index) != r4success) {
      // Perhaps fewer records stand before it than its row (a new record
      // that sorts near the top, or one changed to): the current record
      // comes to the row it reaches.
      d4goto_record(s.current);
      int back = 0;
      while (back < s.row_index && d4step(-1) == r4success) ++back;
      s.row_index = back;
    }
  }
  w4show(s.data_window);
  s.rows_filled = 0;
  s.row_records.assign(static_cast<size_t>(s.rows), 0);
  long noted = 0;
  for (int row = 0; row < s.rows; ++row) {
    const bool past_end = s.current <= 0 || d4at_end();
    if (past_end) d4blank_record();  // rows past the end show the blank record
    v4_show_row(row);
    if (past_end) continue;
    ++s.rows_filled;
    s.row_records[static_cast<size_t>(row)] = d4record_number();
    if (row == s.row_index) noted = d4record_number();
    d4step(1);
  }
  // A row past the last filled one gives way to the last filled row.
  if (noted == 0 && s.rows_filled > 0) {
    s.row_index = s.rows_filled - 1;
    noted = s.row_records[static_cast<size_t>(s.row_index)];
  }
  s.current = noted;
  v4_place_cursor();
}

}  // namespace toolkit
