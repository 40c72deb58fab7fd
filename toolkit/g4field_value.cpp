// Field values to text and back.
#include "toolkit/g4field_value.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "engine/d4.h"
#include "engine/dates.h"
#include "toolkit/field_pool.h"
#include "toolkit/g4date_text.h"
#include "toolkit/w4.h"

namespace toolkit {
namespace {

// Must stay eight characters long, since field_set_up gives a date without a picture a length of
// 8. It has no century letters, so date_from_edit works the century out from the stored date or
// the clock.
constexpr const char* kDefaultDatePicture = "DD/MM/YY";
constexpr int kMaxTableWidth = 256;
constexpr int kMaxDataLength = 4096;  // program texts; keeps sizes in 16 bits
constexpr int kMaxNumberWidth = 128;  // the number writers' limit

// The engine's handle when the field is bound to a table, or -1 when it is bound to a program
// variable. Callers use the -1 to tell the two kinds of storage apart.
int table_field(const FieldRecord& f) {
  const auto* t = std::get_if<TableField>(&f.data);
  return t ? t->handle : -1;
}

// The stored characters of a text, number or date field (uncut).
std::string stored_text(const FieldRecord& f) {
  // A null string pointer, and a null answer from the engine further down, both read as empty
  // text, so callers need no check of their own.
  if (const auto* s = std::get_if<std::string*>(&f.data)) return *s ? **s : std::string();
  const int h = table_field(f);
  if (h < 0) return {};
  const char* t = f4as_text(h);
  return t ? std::string(t) : std::string();
}

// Both pads and cuts: "AB" to 4 gives "AB" and two blanks, "ABCDE" to 4 gives "ABCD". A negative
// length gives an empty string.
std::string fitted(std::string s, int length) {
  s.resize(static_cast<size_t>(std::max(length, 0)), ' ');
  return s;
}

// Everything after the first point counts, whether digit or not: "999.99" is 6 characters with the
// point at 2... so 6 - 3 - 1 = 2.
int count_after_point(const std::string& s) {
  const size_t dot = s.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(s.size() - dot - 1);
}

// Positions past the end of the picture are not literals, so text longer than its picture keeps
// its tail as it is.
void put_literals(std::string& text, const std::string& picture) {
  const Picture p(picture, true, false);
  for (int i = 0; i < static_cast<int>(text.size()); ++i)
    if (p.is_literal(i)) text[static_cast<size_t>(i)] = p.at(i);
}

// The picture with its date letters blanked: how an empty date shows.
std::string blank_date_text(const std::string& picture) {
  // "DD/MM/YY" becomes two blanks, a slash, two blanks, a slash and two blanks, so the length
  // still matches the picture.
  std::string out = picture;
  for (char& c : out)
    if (c == 'C' || c == 'Y' || c == 'M' || c == 'D') c = ' ';
  return out;
}

// The decimal number at the start of the text: leading blanks, a sign,
// digits, a point and digits; anything else ends it ("12a" gives 12, "abc"
// 0). Exponents, hexadecimal and the words "inf" and "nan" are not numbers
// here.
double number_at_start(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  std::string plain;
  if (text[i] == '+' || text[i] == '-') plain += text[i++];
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      plain += c;
    } else if (c == '.' && !point) {
      // A second point ends the number, so "1.2.3" gives 1.2.
      point = true;
      plain += c;
    } else {
      break;
    }
  }
  // When only a sign or a point was collected, or nothing at all, strtod converts nothing and
  // returns 0.
  return std::strtod(plain.c_str(), nullptr);
}

// strtol also skips leading blanks and takes a sign. A number out of range comes back as LONG_MIN
// or LONG_MAX, not wrapped.
long long_at_start(const std::string& text) {
  // The digits at the start: "12a" gives 12, "abc" 0.
  return std::strtol(text.c_str(), nullptr, 10);
}

// The upper limit must itself fit in 16 bits, as the limits used here do. Negative sizes become 0.
int16_t clamp16(int v, int hi) { return static_cast<int16_t>(std::clamp(v, 0, hi)); }

}  // namespace

std::string date_shown(const std::string& ccyymmdd, const std::string& picture) {
  const std::string stored = fitted(ccyymmdd, 8);
  if (stored.find_first_not_of(' ') == std::string::npos) return blank_date_text(picture);
  // A null result from the engine is shown like an empty date, with the literals only.
  const char* shown = c4date_picture(stored.c_str(), picture.c_str());
  return shown ? std::string(shown) : blank_date_text(picture);
}

// Has to run before field_value_text, field_edit_picture and field_show, which rely on the sizes
// it fixes. The results go back into the record, so a length taken from the current value counts
// as given on the next run and is not measured again.
void field_set_up(int field) {
  FieldRecord& f = field_at(field);
  const int picture_length = static_cast<int>(f.picture.size());
  switch (f.kind) {
    case FieldKind::text:
    case FieldKind::date:
    case FieldKind::number: {
      // The order of choice is the picture's length, then the date default, then the length
      // already set, and last the size of the stored text.
      const int limit = table_field(f) >= 0 ? kMaxTableWidth : kMaxDataLength;
      int length = f.data_length;
      if (f.has_picture && picture_length > 0)
        length = picture_length;
      else if (f.kind == FieldKind::date)
        length = 8;  // the default picture's length
      else if (length <= 0)
        length = static_cast<int>(stored_text(f).size());
      // At least one character, so that an empty string variable still gives a field the cursor
      // can stand in.
      f.data_length = clamp16(std::max(length, 1), limit);
      // A display narrower than the data is kept, and the text then scrolls within it. An unset or
      // wider one becomes the data length.
      if (f.display_width <= 0 || f.display_width > f.data_length) f.display_width = f.data_length;
      // Negative decimals mean not yet known. A count that is already set wins over the picture
      // here, unlike for the real kind below.
      if (f.kind == FieldKind::number && f.decimals < 0)
        f.decimals = static_cast<int16_t>(
            f.has_picture ? count_after_point(f.picture) : count_after_point(stored_text(f)));
      break;
    }
    case FieldKind::yesno:
      f.display_width = 1;
      f.data_length = 1;
      break;
    case FieldKind::real:
      // The picture overrides any width and decimals set before: "999.99" gives width 6 and 2
      // decimals.
      if (f.has_picture && picture_length > 0) {
        f.display_width = clamp16(picture_length, kMaxNumberWidth);
        f.decimals = static_cast<int16_t>(count_after_point(f.picture));
      } else {
        if (f.display_width <= 0) f.display_width = 8;
        if (f.decimals < 0) f.decimals = 2;
        // The point needs a place of its own, so width 2 with 2 decimals falls back to whole
        // numbers.
        if (f.decimals >= f.display_width) f.decimals = 0;
      }
      f.display_width = clamp16(f.display_width, kMaxNumberWidth);
      f.data_length = f.display_width;
      break;
    case FieldKind::integer:
    case FieldKind::long_int:
      if (f.has_picture && picture_length > 0)
        f.display_width = static_cast<int16_t>(picture_length);
      else if (f.display_width <= 0)
        f.display_width = f.kind == FieldKind::integer ? 4 : 8;
      f.display_width = clamp16(f.display_width, kMaxNumberWidth);
      f.data_length = f.display_width;
      break;
  }
}

// Text, number and date values come out data_length characters long, the other numeric kinds
// display_width. FieldEdit takes its count of positions from this length, so the padding is what
// gives the user room to type.
std::string field_value_text(int field) {
  const FieldRecord& f = field_at(field);
  const int width = std::max<int>(f.display_width, 1);
  switch (f.kind) {
    case FieldKind::text: {
      std::string text = fitted(stored_text(f), f.data_length);
      if (f.has_picture) put_literals(text, f.picture);
      return text;
    }
    case FieldKind::number: {
      std::string text = fitted(stored_text(f), f.data_length);
      // With 8 characters and 2 decimals the point goes to index 8 - 2 - 1 = 5, leaving two digits
      // after it.
      const int dot = f.data_length - f.decimals - 1;
      if (f.decimals > 0 && dot >= 0) text[static_cast<size_t>(dot)] = '.';
      // Put in after the point, so the picture's literals win where the two differ.
      if (f.has_picture) put_literals(text, f.picture);
      return text;
    }
    case FieldKind::date: {
      const std::string picture = f.has_picture ? f.picture : kDefaultDatePicture;
      return fitted(date_shown(stored_text(f), picture), f.data_length);
    }
    case FieldKind::yesno: {
      const auto* v = std::get_if<int*>(&f.data);
      const bool yes = v && *v && **v != 0;
      // No picture, an empty one, or one starting with "L" shows T or F; any other picture shows Y
      // or N.
      const bool letters_tf = !f.has_picture || f.picture.empty() || f.picture[0] == 'L';
      return std::string(1, letters_tf ? (yes ? 'T' : 'F') : (yes ? 'Y' : 'N'));
    }
    case FieldKind::real: {
      const auto* v = std::get_if<double*>(&f.data);
      // One character more than the width, for the terminating zero that the conversion back to a
      // string relies on.
      std::vector<char> out(static_cast<size_t>(width) + 1, '\0');
      w4format_double(v && *v ? **v : 0.0, width, std::max<int>(f.decimals, 0), out.data());
      return fitted(out.data(), width);
    }
    case FieldKind::integer:
    case FieldKind::long_int: {
      long value = 0;
      // The data holds one pointer type at a time, so at most one of these two lines sets the
      // value. A null pointer leaves it 0.
      if (const auto* p = std::get_if<int*>(&f.data); p && *p) value = **p;
      if (const auto* p = std::get_if<long*>(&f.data); p && *p) value = **p;
      std::vector<char> out(static_cast<size_t>(width) + 1, '\0');
      w4format_long(value, width, out.data());
      return fitted(out.data(), width);
    }
  }
  return {};
}

Picture field_edit_picture(int field) {
  const FieldRecord& f = field_at(field);
  const bool date = f.kind == FieldKind::date;
  // The date flag changes what the letters accept: in a date Y takes digits, elsewhere the answers
  // Y and N.
  if (f.has_picture) return Picture(f.picture, true, date);
  switch (f.kind) {
    case FieldKind::date: return Picture(kDefaultDatePicture, true, true);
    case FieldKind::yesno: return Picture("L", true, false);
    case FieldKind::number:
    case FieldKind::real:
    case FieldKind::integer: {
      // A number held as text runs over its whole stored text (wider than
      // the field shown when the display is narrowed), so that the point
      // stands where the stored text has it; the others are as wide as shown.
      const int width = f.kind == FieldKind::number ? f.data_length : f.display_width;
      // Width 8 with 2 decimals gives "#####.##". The point is a literal, so the cursor steps over
      // it.
      std::string run(static_cast<size_t>(std::max(width, 0)), '#');
      const int dot = width - f.decimals - 1;
      if (f.decimals > 0 && dot >= 0) run[static_cast<size_t>(dot)] = '.';
      return Picture(run, true, false);
    }
    // These two take any printable character. For a long, long_at_start picks out the leading
    // digits when the text is stored.
    case FieldKind::text:
    case FieldKind::long_int: break;
  }
  return Picture("", false, false);
}

std::string field_edit_text(int field, const Picture& picture) {
  std::string text = field_value_text(field);
  const FieldRecord& f = field_at(field);
  if (!f.has_picture) {
    const int dot = picture.decimal_point();
    if (dot >= 0 && dot < static_cast<int>(text.size())) text[static_cast<size_t>(dot)] = '.';
  }
  return text;
}

// The picture must be the one the text was edited with, because date_from_edit finds day, month
// and year by its letters. A null data pointer makes the store do nothing.
void field_store(int field, const std::string& edit, const Picture& picture) {
  FieldRecord& f = field_at(field);
  const int table = table_field(f);
  auto put_text = [&](const std::string& text) {
    if (auto* s = std::get_if<std::string*>(&f.data); s && *s) **s = text;
    else if (table >= 0) f4put_text(table, text.c_str());
  };
  switch (f.kind) {
    case FieldKind::text: put_text(fitted(edit, f.data_length)); break;
    // The date still held is read before the new one is written, because it may supply the
    // century.
    case FieldKind::date: put_text(date_from_edit(edit, picture.text(), stored_text(f))); break;
    case FieldKind::number:
      if (table >= 0) f4put_double(table, number_at_start(edit));
      break;
    case FieldKind::yesno:
      if (auto* p = std::get_if<int*>(&f.data); p && *p) {
        int* v = *p;
        // Any other character, a blank included, stores 0.
        const char c = edit.empty() ? ' ' : edit[0];
        *v = (c == 'Y' || c == 'y' || c == 'T' || c == 't') ? 1 : 0;
      }
      break;
    case FieldKind::real:
      if (auto* p = std::get_if<double*>(&f.data); p && *p) **p = number_at_start(edit);
      break;
    case FieldKind::integer:
      // Where long is wider than int, a larger number stops at the int limit: 3000000000 is stored
      // as 2147483647.
      if (auto* p = std::get_if<int*>(&f.data); p && *p)
        **p = static_cast<int>(std::clamp<long>(long_at_start(edit), INT_MIN, INT_MAX));
      break;
    case FieldKind::long_int:
      if (auto* p = std::get_if<long*>(&f.data); p && *p) **p = long_at_start(edit);
      break;
  }
}

// Looks at the stored value, not the typed text, so it has to be called after field_store.
// date_from_edit does not check the calendar and passes on a day such as 31/02.
bool field_holds_bad_date(int field) {
  const FieldRecord& f = field_at(field);
  if (f.kind != FieldKind::date) return false;
  const std::string stored = fitted(stored_text(f), 8);
  if (stored.find_first_not_of(' ') == std::string::npos) return false;
  return !engine::date_is_valid(stored);
}

void field_show(int field, const std::string& text, int offset) {
  const FieldRecord& f = field_at(field);
  std::string shown;
  // An offset at or past the end leaves the string empty, and the padding below then clears the
  // whole field on screen.
  if (offset >= 0 && offset < static_cast<int>(text.size())) shown = text.substr(static_cast<size_t>(offset));
  shown = fitted(shown, f.display_width);
  // The attribute is switched just for this write and put back, so later output keeps the one it
  // had.
  const int previous = w4attribute(f.attribute);
  w4chars_at(f.row, f.column, shown.c_str(), static_cast<int>(shown.size()));
  w4attribute(previous);
}

}  // namespace toolkit
