// Adding entry fields to the current window, and the field operations the
// browse and edit screen uses.
#include <algorithm>
#include <string>

#include "engine/d4.h"
#include "toolkit/field_pool.h"
#include "toolkit/g4.h"
#include "toolkit/g4field_value.h"
#include "toolkit/w4.h"
#include "toolkit/window_pool.h"

using namespace toolkit;

namespace {

// The same limit that field_set_up applies to table fields.
constexpr int kMaxTableWidth = 256;

// An add that gives no field leaves the last-field operations idle, so that
// they cannot land on the field added before it.
int refused() {
  field_note_refused();
  return -1;
}

// The field keeps the pointer it is given and not a copy of the value, so the caller's variable
// must outlive the field.
int add_field(int row, int column, FieldKind kind, FieldData data) {
  const int window = window_resolve(-1);
  if (window < 0) return refused();
  const int handle = field_take(window);
  if (handle < 0) return -1;
  FieldRecord& f = field_at(handle);
  f.row = static_cast<int16_t>(row);
  f.column = static_cast<int16_t>(column);
  f.kind = kind;
  f.data = data;
  return handle;
}

// The last added field of the current window, or -1.
int last_field() {
  // The window may still name a field that has been released, or one added before a failed add.
  // Both are turned away here, so the calls that adjust the last field return -1 and change
  // nothing.
  const int window = window_resolve(-1);
  if (window < 0 || field_last_take_failed()) return -1;
  const int field = window_at(window).last_field;
  return field_is_live(field) ? field : -1;
}

// Integer and yes/no fields share the int pointer type, so the kind cannot be told from the
// variable and is passed separately.
template <class T>
int add_variable(int row, int column, FieldKind kind, T* variable) {
  if (variable == nullptr) return refused();
  return add_field(row, column, kind, variable);
}

}  // namespace

int g4text_field(int row, int column, std::string* text) {
  return add_variable(row, column, FieldKind::text, text);
}
int g4date_field(int row, int column, std::string* ccyymmdd) {
  return add_variable(row, column, FieldKind::date, ccyymmdd);
}
int g4int_field(int row, int column, int* value) {
  return add_variable(row, column, FieldKind::integer, value);
}
int g4long_field(int row, int column, long* value) {
  return add_variable(row, column, FieldKind::long_int, value);
}
int g4double_field(int row, int column, double* value) {
  return add_variable(row, column, FieldKind::real, value);
}
int g4yesno_field(int row, int column, int* value) {
  return add_variable(row, column, FieldKind::yesno, value);
}

// The engine's type letter decides the kind. A logical field becomes text under the picture "L"
// and not the yes/no kind, because that kind reads and writes through an int pointer, which a
// table field does not have.
int g4data_field(int row, int column, int table_field) {
  FieldKind kind;
  bool logical = false;
  switch (f4type(table_field)) {
    case 'C': kind = FieldKind::text; break;
    case 'N':
    case 'F': kind = FieldKind::number; break;
    case 'D': kind = FieldKind::date; break;
    case 'L': kind = FieldKind::text; logical = true; break;
    default: return refused();  // memo fields, and handles the engine does not know
  }
  const int handle = add_field(row, column, kind, TableField{table_field});
  if (handle < 0) return -1;
  FieldRecord& f = field_at(handle);
  if (logical) {
    f.has_picture = true;
    f.picture = "L";
  }
  // Dates are left out because their length is that of the text shown through the picture, which
  // field_set_up works out.
  if (kind != FieldKind::date) {
    const int width = std::clamp(f4size(table_field), 1, kMaxTableWidth);
    f.data_length = f.display_width = static_cast<int16_t>(width);
    // Never negative, so field_set_up takes the count as known and does not derive it from the
    // picture or the text.
    f.decimals = static_cast<int16_t>(std::max(f4decimals(table_field), 0));
  }
  return handle;
}

// Writes the current value once and adds no field, so g4template, g4help_line and g4sizes still
// act on the field added before.
int g4show_data(int row, int column, int table_field) {
  std::string text;
  switch (f4type(table_field)) {
    case 'C':
    case 'N':
    case 'F':
    case 'L': {
      const char* stored = f4as_text(table_field);
      if (stored == nullptr) return -1;
      text = stored;
      break;
    }
    case 'D': {
      const char* stored = f4as_text(table_field);
      if (stored == nullptr) return -1;
      // The same picture that field_value_text uses for a date field without one, so both show a
      // date alike.
      text = date_shown(stored, "DD/MM/YY");
      break;
    }
    default: return -1;
  }
  return w4text_at(row, column, text.c_str());
}

// Null takes the picture away again. The sizes do not change here; field_set_up works them out
// from the picture at the next read or g4show_all.
int g4template(const char* picture) {
  const int field = last_field();
  if (field < 0) return -1;
  FieldRecord& f = field_at(field);
  // An empty string still counts as a picture, though field_set_up takes no length from it.
  f.has_picture = picture != nullptr;
  f.picture = picture ? picture : "";
  return 0;
}

int g4help_line(const char* text) {
  const int field = last_field();
  if (field < 0) return -1;
  FieldRecord& f = field_at(field);
  f.has_help = text != nullptr;
  f.help = text ? text : "";
  return 0;
}

// Zero or a negative number leaves that size as it is. These are requests: field_set_up lets a
// picture override the data length and cuts a display wider than the data.
int g4sizes(int data_length, int display_width) {
  const int field = last_field();
  if (field < 0) return -1;
  FieldRecord& f = field_at(field);
  constexpr int kLimit = 4096;
  // Capped before the cast, so that the number fits in 16 bits.
  if (data_length > 0) f.data_length = static_cast<int16_t>(std::min(data_length, kLimit));
  if (display_width > 0) f.display_width = static_cast<int16_t>(std::min(display_width, kLimit));
  return 0;
}

// A nonzero value releases the fields now and stays set in the window, so g4run_form also releases
// them when its read ends. With 0 they stay for another read.
int g4drop_fields(int release) {
  const int window = window_resolve(-1);
  if (window < 0) return -1;
  window_at(window).release = static_cast<int16_t>(release);
  if (release != 0) field_release_window(window);
  return 0;
}

// Passing -1 means the current window. A handle that is no longer live counts as no field.
int g4first_field(int window) {
  window = window_resolve(window);
  if (window < 0) return -1;
  const int field = window_at(window).first_field;
  return field_is_live(field) ? field : -1;
}

int g4field_row(int field) { return field_is_live(field) ? field_at(field).row : -1; }
int g4field_column(int field) { return field_is_live(field) ? field_at(field).column : -1; }

// A -1 ends a walk through the fields, both after the last one and when the link leads to a field
// no longer live.
int g4next_field(int field) {
  if (!field_is_live(field)) return -1;
  const int next = field_at(field).next;
  return field_is_live(next) ? next : -1;
}

// Changes just the record. The screen follows when the field is next shown.
void g4move_field(int field, int row) {
  if (field_is_live(field)) field_at(field).row = static_cast<int16_t>(row);
}

void g4field_attribute(int field, int attribute) {
  if (field_is_live(field)) field_at(field).attribute = attribute;
}

void g4show_all(int window) {
  window = window_resolve(window);
  if (window < 0) return;
  // field_show writes into the current window, so this one is made current for the loop and the
  // earlier one is put back afterwards.
  const int previous = w4make_current(window);
  for (int field = g4first_field(window); field >= 0; field = g4next_field(field)) {
    // Set-up comes first because the text and its display both use the sizes it fixes.
    field_set_up(field);
    field_show(field, field_value_text(field), 0);
  }
  w4make_current(previous);
}
