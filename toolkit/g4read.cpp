// Reading a form: the editing loop of one field and the moves between the
// fields of the current window.
#include <algorithm>
#include <string>

#include "platform/dos_handles.h"
#include "platform/keyboard.h"
#include "toolkit/field_pool.h"
#include "toolkit/g4.h"
#include "toolkit/g4field_value.h"
#include "toolkit/g4picture.h"
#include "toolkit/w4.h"
#include "toolkit/window_pool.h"

using namespace toolkit;

namespace {

constexpr int kMessageWidth = 80;
constexpr int kFirstExtendedKey = 256;

// Insert mode is toolkit-wide: it lasts across fields and reads.
bool insert_mode = false;

void ring_bell() { dos_write(kHandleStdout, "\a", 1); }

void show_help_line(int field, int window) {
  const FieldRecord& f = field_at(field);
  std::string help = f.has_help ? f.help : std::string();
  if (help.size() > kMessageWidth) help.resize(kMessageWidth);
  w4message_line(help.c_str(), window_at(window).item_attribute);
}

int to_upper(int key) { return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key; }

// One field being edited: its text, picture and cursor position.
class FieldEdit {
 public:
  FieldEdit(int field)
      : field_(field),
        picture_(field_edit_picture(field)),
        text_(field_edit_text(field, picture_)),
        initial_(text_) {}

  // Edits until a key leaves the field; stores the text and returns the key.
  int run();
  const std::string& text() const { return text_; }

 private:
  int length() const { return static_cast<int>(text_.size()); }
  int next_template(int from) const {
    for (int p = from + 1; p < length(); ++p)
      if (!picture_.is_literal(p)) return p;
    return -1;
  }
  int previous_template(int from) const {
    for (int p = from - 1; p >= 0; --p)
      if (!picture_.is_literal(p)) return p;
    return -1;
  }
  void delete_at(int pos) {
    int first = 0, last = 0;
    picture_.run_around(pos, length(), &first, &last);
    for (int i = pos; i < last; ++i) text_[static_cast<size_t>(i)] = text_[static_cast<size_t>(i) + 1];
    text_[static_cast<size_t>(last)] = ' ';
  }
  void blank_to_run_end(int pos) {
    int first = 0, last = 0;
    picture_.run_around(pos, length(), &first, &last);
    for (int i = pos; i <= last; ++i) text_[static_cast<size_t>(i)] = ' ';
  }
  void make_room(int pos) {
    int first = 0, last = 0;
    picture_.run_around(pos, length(), &first, &last);
    for (int i = last; i > pos; --i) text_[static_cast<size_t>(i)] = text_[static_cast<size_t>(i) - 1];
  }
  bool decimal_point_rule(int key);
  void show();
  bool is_number() const;
  void blank_template_positions() {
    for (int i = 0; i < length(); ++i)
      if (!picture_.is_literal(i)) text_[static_cast<size_t>(i)] = ' ';
  }

  bool keeps_value() const;

  int field_;
  Picture picture_;
  std::string text_;
  std::string initial_;
  int pos_ = 0;
  int offset_ = 0;
  // No cursor or editing key yet in this visit of the field.
  bool untouched_ = true;
};

// "." in a digit position of a field with decimals: the digits typed so far
// end just before the point, the decimals become "0", the cursor goes to the
// first decimal.
bool FieldEdit::decimal_point_rule(int key) {
  if (key != '.') return false;
  const char here = picture_.at(pos_);
  const int dot = picture_.decimal_point();
  if ((here != '#' && here != '9') || field_at(field_).decimals <= 0 || dot < 0 || dot >= length())
    return false;
  std::string digits;
  for (int i = 0; i < std::min(pos_, dot); ++i)
    if (text_[static_cast<size_t>(i)] != ' ' && !picture_.is_literal(i)) digits += text_[static_cast<size_t>(i)];
  if (static_cast<int>(digits.size()) > dot) digits.erase(0, digits.size() - static_cast<size_t>(dot));
  std::string whole(static_cast<size_t>(dot) - digits.size(), ' ');
  whole += digits;
  text_.replace(0, static_cast<size_t>(dot), whole);
  for (int i = dot + 1; i < length(); ++i)
    if (!picture_.is_literal(i)) text_[static_cast<size_t>(i)] = '0';
  pos_ = dot + 1;
  return true;
}

void FieldEdit::show() {
  const FieldRecord& f = field_at(field_);
  const int width = std::max<int>(f.display_width, 1);
  if (pos_ < offset_) offset_ = pos_;
  if (pos_ >= offset_ + width) offset_ = pos_ - width + 1;
  field_show(field_, text_, offset_);
  w4cursor_at(f.row, f.column + pos_ - offset_);
}

int FieldEdit::run() {
  int key = 0;
  for (;;) {
    while (pos_ < length() && picture_.is_literal(pos_)) {
      text_[static_cast<size_t>(pos_)] = picture_.at(pos_);
      ++pos_;
    }
    if (pos_ >= length()) {  // typed into the last position: on to the next field
      key = key::enter;
      break;
    }
    show();
    key = w4read_keystroke();
    if (is_printable_key(key) && (field_at(field_).upper || picture_.upper_cases(pos_)))
      key = to_upper(key);

    // A number is typed afresh: a first digit stands alone rather than
    // overwriting the head of the old value and merging with its tail
    // ("12" over "  0" would read 120).
    const bool fresh = untouched_;
    untouched_ = false;
    if (fresh && is_number() && is_printable_key(key) && picture_.accepts(pos_, key))
      blank_template_positions();

    bool leaves = false;
    switch (key) {
      case key::home:
      case key::ctrl_a: pos_ = 0; break;
      case key::end:
      case key::ctrl_f: {
        const size_t last = text_.find_last_not_of(' ');
        pos_ = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
        break;
      }
      case key::right:
      case key::ctrl_d:
        if (const int p = next_template(pos_); p >= 0) pos_ = p;
        break;
      case key::left:
      case key::ctrl_s:
        if (const int p = previous_template(pos_); p >= 0) pos_ = p;
        break;
      case key::backspace:
        if (const int p = previous_template(pos_); p >= 0) {
          pos_ = p;
          delete_at(pos_);
        }
        break;
      case key::del:
      case key::ctrl_g: delete_at(pos_); break;
      case key::ctrl_y: blank_to_run_end(pos_); break;
      case key::ins:
      case key::ctrl_v:
        insert_mode = !insert_mode;
        if (insert_mode)
          w4cursor_shape(4, 7);
        else
          w4cursor_shape(6, 7);
        break;
      case key::enter:
      case key::tab:
      case key::ctrl_b:
      case key::up:
      case key::down:
      case key::shift_tab:
      case key::ctrl_z:
      case key::esc:
      case key::ctrl_q:
      case key::ctrl_w: leaves = true; break;
      default:
        if (key >= kFirstExtendedKey) {
          leaves = true;  // PgUp, PgDn, function keys, Ctrl-Home, Ctrl-End ...
        } else if (is_printable_key(key)) {
          if (decimal_point_rule(key)) break;
          if (!picture_.accepts(pos_, key)) {
            ring_bell();
            untouched_ = fresh;  // a refused key changes nothing
            break;
          }
          if (insert_mode) make_room(pos_);
          text_[static_cast<size_t>(pos_)] = static_cast<char>(key);
          ++pos_;
        } else {
          untouched_ = fresh;  // other control keys are ignored
        }
        break;
    }
    if (leaves) break;
  }
  if (!keeps_value()) field_store(field_, text_, picture_);
  return key;
}

bool FieldEdit::is_number() const {
  switch (field_at(field_).kind) {
    case FieldKind::number:
    case FieldKind::real:
    case FieldKind::integer:
    case FieldKind::long_int: return true;
    default: return false;
  }
}

// A number too wide for its field shows as stars; passed over untouched it
// keeps its value rather than becoming the 0 that the stars would read as.
bool FieldEdit::keeps_value() const {
  const FieldKind kind = field_at(field_).kind;
  if (kind != FieldKind::real && kind != FieldKind::integer && kind != FieldKind::long_int) return false;
  return text_ == initial_ && text_.find('*') != std::string::npos &&
         text_.find_first_not_of("* .") == std::string::npos;
}

int last_field_of(int window) {
  const int last = window_at(window).last_field;
  return field_is_live(last) ? last : -1;
}

int previous_field(int field) {
  const int previous = field_at(field).previous;
  return field_is_live(previous) ? previous : field;
}

}  // namespace

bool g4insert_mode() { return insert_mode; }

void g4reset_fields() {
  insert_mode = false;
  field_pool_reset();
}

int g4run_form() {
  const int window = window_resolve(-1);
  if (window < 0) return 0;
  const int first = g4first_field(window);
  if (first < 0) return 0;
  const int text_attribute = w4attribute(-1);

  for (int f = first; f >= 0; f = g4next_field(f)) {
    field_set_up(f);
    field_show(f, field_value_text(f), 0);
  }

  int field = first;
  int key = 0;
  for (;;) {
    show_help_line(field, window);
    FieldEdit edit(field);
    key = edit.run();
    if (key != key::esc && key != key::ctrl_q && field_holds_bad_date(field)) {
      w4notice(" Illegal Date: ", {edit.text().c_str()});
      field_show(field, field_value_text(field), 0);
      continue;  // the cursor stays in the field
    }
    field_show(field, field_value_text(field), 0);

    int next = -2;  // -2: the reading ends
    switch (key) {
      case key::enter:
      case key::tab:
      case key::ctrl_b:
      case key::down: next = g4next_field(field); break;
      case key::up:
      case key::shift_tab:
      case key::ctrl_z: next = previous_field(field); break;
      case key::ctrl_home: next = first; break;
      case key::ctrl_end: next = last_field_of(window); break;
      default: break;
    }
    if (next < 0) break;
    field = next;
  }

  if (window_is_live(window)) {
    const int item_attribute = window_at(window).item_attribute;
    if (window_at(window).release != 0) field_release_window(window);
    w4attribute(text_attribute);
    w4message_line("", item_attribute);
  }
  w4cursor_at(-1, -1);
  return key;
}
