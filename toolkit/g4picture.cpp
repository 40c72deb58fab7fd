// Picture templates: the per-position character rules.
#include "toolkit/g4picture.h"

#include <algorithm>

namespace toolkit {
namespace {

// Compared by range because keys are ints that can exceed 255, where the ctype functions are
// undefined.
bool is_digit(int ch) { return ch >= '0' && ch <= '9'; }
bool is_letter(int ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

}  // namespace

// Codes from 256 up are extended keys, and 127 is a control code, so neither may enter the text.
bool is_printable_key(int key) { return key >= 32 && key <= 255 && key != 127; }

Picture::Picture(std::string_view text, bool present, bool date_field)
    : text_(present ? std::string(text) : std::string()), present_(present), date_(date_field) {
  // Counts every M in the picture, not just one run: "DD MMM YY" has three and takes letters for
  // the month.
  month_names_ = date_ && std::count(text_.begin(), text_.end(), 'M') > 2;
}

char Picture::at(int pos) const {
  if (pos < 0 || pos >= static_cast<int>(text_.size())) return 0;
  return text_[static_cast<size_t>(pos)];
}

// Positions past the picture return 0 from at() and are not literals, so the cursor can stand
// there.
bool Picture::is_literal(int pos) const {
  const char c = at(pos);
  return c != 0 && kTemplateChars.find(c) == std::string_view::npos;
}

bool Picture::upper_cases(int pos) const {
  const char c = at(pos);
  return c == '!' || c == 'L' || (c == 'Y' && !date_);
}

bool Picture::accepts(int pos, int ch) const {
  if (!is_printable_key(ch)) return false;
  switch (at(pos)) {
    case 0: return true;  // beyond the picture, or none
    case '!':
    case 'X': return true;
    case '9': return is_digit(ch);
    case '#': return is_digit(ch) || ch == '+' || ch == '-' || ch == ' ';
    case 'A': return is_letter(ch);
    case 'N': return is_letter(ch) || is_digit(ch);
    // Capitals only: the caller has already raised the key, as upper_cases asks for this position.
    case 'L': return ch == 'T' || ch == 'F' || ch == 'Y' || ch == 'N';
    case 'Y':
      if (date_) return is_digit(ch) || ch == ' ';
      return ch == 'Y' || ch == 'N';
    case 'C':
    case 'D': return date_ && (is_digit(ch) || ch == ' ');
    case 'M':
      if (!date_) return false;
      if (month_names_) return is_letter(ch) || ch == ' ';
      return is_digit(ch) || ch == ' ';
    default: return false;  // a literal is never typed
  }
}

// Keeps shifting within one part of the text: in "DD/MM/YY" position 3 gives 3 to 4, so deleting a
// month digit leaves the year alone. The caller passes a template position, since `pos` itself is
// not tested.
void Picture::run_around(int pos, int length, int* first, int* last) const {
  int a = pos, b = pos;
  while (a > 0 && !is_literal(a - 1)) --a;
  while (b + 1 < length && !is_literal(b + 1)) ++b;
  *first = a;
  *last = b;
}

// The point is not a template character, so the first one found is a literal: "#####.##" gives 5.
int Picture::decimal_point() const {
  for (int i = 0; i < static_cast<int>(text_.size()); ++i)
    if (text_[static_cast<size_t>(i)] == '.') return i;
  return -1;
}

}  // namespace toolkit
