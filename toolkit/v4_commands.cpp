// The browse and edit screen's commands on records: modify, add, delete
// marks, and the moves.
#include "engine/d4.h"
#include "platform/keyboard.h"
#include "toolkit/g4.h"
#include "toolkit/n4.h"
#include "toolkit/v4_screen.h"
#include "toolkit/w4.h"

namespace toolkit {
namespace {

// Lasts only while the form is read. The redisplay that follows in v4_modify and v4_add sets the
// plain attribute again through v4_show_row.
constexpr int kEditingFieldAttribute = 112;

bool dropped(int key) { return key == key::esc || key == key::ctrl_q; }

// Reads the form on the current row until the record is saved or the read
// is abandoned; a write the engine refuses for a retry reads it again.
// Returns true when the record was written (or appended).
bool read_and_save(bool append) {
  V4Screen& s = v4_screen();
  const int window = s.data_window;
  const int previous = w4make_current(window);
  w4show(window);
  // In browse mode the rows start at window row 3, so row_index 4 is read on window row 7.
  const int window_row = s.first_row + s.row_index;
  for (int f = g4first_field(window); f >= 0; f = g4next_field(f)) {
    // The browse screen has a single set of fields that serves each row in turn, while an edit
    // form's fields stay where the form put them.
    if (s.mode == V4Mode::browse) g4move_field(f, window_row);
    g4field_attribute(f, kEditingFieldAttribute);
  }
  v4_show_mark();  // a new record's, not the mark of the row it is read on
  bool saved = false;
  int key = 0;
  for (;;) {
    w4make_current(window);
    key = g4run_form();
    if (dropped(key)) break;
    v4_call_row_hook(window_row);
    const int rc = append ? d4add_record() : d4write_record();
    // The record buffer is not reread, so the next pass starts from what was typed, and the row
    // hook runs again before the next write.
    if (rc == r4retry) continue;
    saved = rc >= 0;
    break;
  }
  // Enter and Down only end the form. Any other key, including the one that abandoned it, is left
  // for v4_key_hook, so a PgDn that ends the form also turns the page.
  if (key != key::enter && key != key::down) {
    s.pending_key = key;
    s.has_pending = true;
  }
  if (w4is_window(previous)) w4make_current(previous);
  return saved;
}

bool has_current() { return v4_screen().current > 0; }

}  // namespace

int v4_modify(int) {
  V4Screen& s = v4_screen();
  if (!has_current()) return 0;
  v4_close_menus();
  // v4_redisplay steps the table on as it draws, so the current record has to be fetched again
  // first.
  d4goto_record(s.current);
  // If nothing was written, rereading discards the edits left in the record buffer.
  if (!read_and_save(false)) d4reread_record();
  v4_redisplay();
  return 0;
}

// A nonzero value starts from a blank record, 0 from a copy of the current one. s.current changes
// only when the record was appended, so an abandoned add redisplays the old position.
int v4_add(int blank) {
  V4Screen& s = v4_screen();
  v4_close_menus();
  if (blank != 0)
    d4blank_record();
  else if (has_current())
    d4goto_record(s.current);  // the copy: the buffer holds the current record
  d4set_deleted(false);        // a new record starts unmarked, whatever it copies
  const int old_row = s.row_index;
  // The form uses the first free row, or the last row when the screen is full. With 20 rows, 5
  // filled gives row 5 and 20 filled gives row 19.
  s.row_index = s.rows_filled < s.rows ? s.rows_filled : s.rows - 1;
  if (read_and_save(true)) {
    s.current = d4record_number();
  } else {
    s.row_index = old_row;
    d4reread_record();
  }
  v4_redisplay();
  return 0;
}

namespace {

void mark(bool deleted) {
  V4Screen& s = v4_screen();
  if (!has_current()) return;
  v4_close_menus();
  d4goto_record(s.current);
  d4set_deleted(deleted);
  d4write_record();
  // The table still stands on this record, as v4_show_row requires, so only this row is redrawn.
  v4_show_row(s.row_index);
  v4_place_cursor();
}

}  // namespace

int v4_delete(int) {
  mark(true);
  return 0;
}

int v4_undelete(int) {
  mark(false);
  return 0;
}

int v4_top(int) {
  V4Screen& s = v4_screen();
  v4_close_menus();
  d4first_record();
  // 0 means no current record, and v4_redisplay then shows blank rows.
  s.current = d4at_end() ? 0 : d4record_number();
  s.row_index = 0;
  v4_redisplay();
  return 0;
}

int v4_bottom(int) {
  V4Screen& s = v4_screen();
  v4_close_menus();
  if (d4last_record() != r4success) return 0;
  const long last = d4record_number();
  // Counts how many records can stand above the last one. With 20 rows, a table of 50 gives 19 and
  // puts it on the bottom row; a table of 5 gives 4.
  int back = 0;
  while (back < s.rows - 1 && d4step(-1) == r4success) ++back;
  s.current = last;
  s.row_index = back;
  v4_redisplay();
  return 0;
}

// Within the screen only the cursor moves. From the top row the previous record becomes current on
// row 0, which scrolls the rows down by one.
void v4_up() {
  V4Screen& s = v4_screen();
  if (!has_current()) return;
  d4goto_record(s.current);
  if (d4step(-1) != r4success) return;  // at the first record nothing moves
  s.current = d4record_number();
  if (s.row_index > 0) {
    --s.row_index;
    v4_place_cursor();
    return;
  }
  v4_close_menus();
  v4_redisplay();
}

void v4_down() {
  V4Screen& s = v4_screen();
  if (!has_current()) return;
  d4goto_record(s.current);
  if (d4step(1) != r4success) {  // past the last record nothing moves
    d4goto_record(s.current);
    return;
  }
  s.current = d4record_number();
  // On the bottom row row_index stays as it is, so the redisplay puts the next record there and
  // the rows scroll up by one.
  if (s.row_index + 1 < s.rows) {
    ++s.row_index;
    // A row that was not filled at the last redisplay does not show this record yet, so the screen
    // has to be drawn again.
    if (s.row_index < s.rows_filled) {
      v4_place_cursor();
      return;
    }
  }
  v4_close_menus();
  v4_redisplay();
}

// The first press goes to the top row, using the record numbers noted at the last redisplay. Only
// from the top row does it go back a whole screen.
void v4_page_up() {
  V4Screen& s = v4_screen();
  if (!has_current()) return;
  if (s.row_index > 0) {
    s.row_index = 0;
    s.current = s.row_records[0];
    v4_place_cursor();
    return;
  }
  v4_close_menus();
  d4goto_record(s.current);
  d4step(-s.rows);
  s.current = d4at_end() ? s.current : d4record_number();
  v4_redisplay();
}

void v4_page_down() {
  V4Screen& s = v4_screen();
  if (!has_current()) return;
  if (s.row_index < s.rows_filled - 1) {
    s.row_index = s.rows_filled - 1;
    s.current = s.row_records[static_cast<size_t>(s.row_index)];
    v4_place_cursor();
    return;
  }
  v4_close_menus();
  d4goto_record(s.current);
  // row_index stays on the last filled row, so the new record is shown there. In a table of 50
  // with 20 rows, record 20 leads to 40 and shows 21 to 40. From 40 the step runs past the end,
  // and one step back gives 50.
  if (d4step(s.rows) == r4eof) d4step(-1);
  s.current = d4at_end() ? s.current : d4record_number();
  v4_redisplay();
}

// The old data window goes before v4_enter_mode builds the other one. s.current is kept, so the
// same record appears in the new mode, on row 0.
int v4_switch(int) {
  V4Screen& s = v4_screen();
  if (!v4_can_switch()) return 0;
  v4_close_menus();
  n4redraw(s.bar);
  if (w4is_window(s.data_window)) w4dispose(s.data_window);
  v4_enter_mode(s.mode == V4Mode::edit ? V4Mode::browse : V4Mode::edit);
  v4_redisplay();
  return 0;
}

// Runs while the index menu is still open, so it only changes the order and queues the rest. The
// close flag ends the menu, then the pending key brings v4_key_hook to v4_new_order.
int v4_index_choice(int item) {
  V4Screen& s = v4_screen();
  i4make_current(n4tag_of(item));
  n4start_item(s.index_menu, item);
  s.pending_key = kPendingNewOrder;
  s.has_pending = true;
  s.close_flag = true;
  return 0;
}

void v4_new_order() {
  V4Screen& s = v4_screen();
  v4_close_menus();
  // If no record is current, tries the one that was current when the last redisplay began.
  if (s.current <= 0) s.current = s.top_record;
  s.row_index = 0;
  v4_redisplay();
}

}  // namespace toolkit
