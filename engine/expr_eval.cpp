// Evaluates a compiled expression against the raw bytes of one record.
// Record bytes are untrusted: a field beyond the end of the record reads as
// blanks, and numeric text that is not a number reads as far as it is one.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/dates.h"
#include "engine/expr_clock.h"
#include "engine/expr_node.h"

namespace engine {
namespace {

// The result has the full field width even when the record is short: a field of 10 at offset 20 in
// a record of 25 bytes gives 5 bytes and 5 blanks.
std::string field_bytes(const ExprNode& n, std::span<const uint8_t> record) {
  std::string out(static_cast<size_t>(n.field_width), ' ');
  for (int i = 0; i < n.field_width; ++i) {
    const size_t at = static_cast<size_t>(n.offset) + static_cast<size_t>(i);
    if (at < record.size()) out[static_cast<size_t>(i)] = static_cast<char>(record[at]);
  }
  return out;
}

ExprValue text_value(std::string s) {
  ExprValue v;
  v.type = ExprType::character;
  v.text = std::move(s);
  return v;
}

ExprValue number_value(double d) {
  ExprValue v;
  v.type = ExprType::numeric;
  v.number = d;
  return v;
}

// Carries the value twice, as text and as 1 or 0, so that it can be used through either member.
ExprValue logical_value(bool b) {
  ExprValue v;
  v.type = ExprType::logical;
  v.text = b ? "T" : "F";
  v.number = b ? 1 : 0;
  return v;
}

// A text that gives no day number above 0 becomes the blank date: eight blanks and number 0. The
// other functions test `number` to recognise it.
ExprValue date_from_text(std::string ccyymmdd) {
  ExprValue v;
  v.type = ExprType::date;
  v.number = static_cast<double>(date_to_days(ccyymmdd));
  v.text = v.number > 0 ? std::move(ccyymmdd) : std::string(8, ' ');
  return v;
}

// The condition is written as a negation so that NaN, for which both comparisons are false, also
// gives the blank date. The upper bound keeps std::lround within the range of long.
ExprValue date_from_days(double days) {
  ExprValue v;
  v.type = ExprType::date;
  if (!(days >= 1 && days < 1e9)) {
    v.text = std::string(8, ' ');
    return v;
  }
  const long d = std::lround(days);
  v.text = days_to_date(d);
  // When days_to_date() answers with blanks, the number goes back to 0 so that text and number
  // agree.
  v.number = v.text[0] == ' ' ? 0 : static_cast<double>(d);
  return v;
}

std::string two_digits(int v) {
  std::string s(2, '0');
  s[0] = static_cast<char>('0' + (v / 10) % 10);
  s[1] = static_cast<char>('0' + v % 10);
  return s;
}

// STR(): right-aligned in `len`, rounded half away from zero to `dec`
// places; asterisks when the number does not fit.
std::string format_str(double value, int len, int dec) {
  len = std::clamp(len, 1, 255);
  dec = std::clamp(dec, 0, 15);
  // Leaves room for the point and one digit before it: a length of 5 with 4 decimals is cut to 3
  // decimals, and a length of 2 or less allows none.
  if (dec > 0 && dec > len - 2) dec = std::max(0, len - 2);
  if (!std::isfinite(value)) return std::string(static_cast<size_t>(len), '*');
  const double scale = std::pow(10.0, dec);
  double scaled = value * scale;
  // Nudge past the binary representation error so that 2.675 rounds as typed.
  scaled += std::copysign(std::fabs(scaled) * 1e-12, scaled);
  // With 1.005 and two decimals, the product is 100.49999999999999; the nudge lifts it just over
  // 100.5, so it rounds to 101 and gives 1.01 instead of 1.00.
  const double rounded = std::round(scaled) / scale;
  // Below this limit there are at most 18 digits before the point, so with a sign, the point and
  // 15 decimals the text takes at most 35 characters of the buffer.
  if (std::fabs(rounded) >= 1e18) return std::string(static_cast<size_t>(len), '*');
  std::vector<char> buf(64);
  // Rounding -0.3 to no decimals gives negative zero, which would print as "-0"; a plain 0.0 is
  // printed instead.
  std::snprintf(buf.data(), buf.size(), "%.*f", dec, rounded == 0 ? 0.0 : rounded);
  std::string s(buf.data());
  if (static_cast<int>(s.size()) > len) return std::string(static_cast<size_t>(len), '*');
  return std::string(static_cast<size_t>(len) - s.size(), ' ') + s;
}

// Changes only a to z; bytes above 127, such as accented letters in a DOS code page, stay as they
// are.
std::string upper_text(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// CTOD() reads DD/MM/YY or DD/MM/CCYY; a year of one or two digits takes
// the century that puts the date nearest to today.
ExprValue ctod(const std::string& s) {
  // Day, month and year, in the order they are read; `digits` counts how many digits each one had.
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int part = 0;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      // A fifth digit in any part makes the whole text a blank date, which also keeps the sums
      // small.
      if (digits[part] >= 4) return date_from_days(0);
      parts[part] = parts[part] * 10 + (c - '0');
      ++digits[part];
    } else if (c == ' ' && digits[part] == 0) {
      // Blanks before a part's digits are skipped, so " 5/ 3/99" is read as well.
      continue;
    } else if (part < 2 && digits[part] > 0) {
      // Any character that is not a digit ends a part that has digits, so "5-3-99" reads like
      // "5/3/99".
      ++part;
    } else {
      // Text after the year is ignored. A separator with no digits before it also stops here, so
      // an empty "  /  /  " leaves `part` at 0 and becomes a blank date below.
      break;
    }
  }
  if (part != 2 || digits[2] == 0) return date_from_days(0);
  int year = parts[2];
  // Three or four digits are taken as the year itself.
  if (digits[2] <= 2) {
    const ExprClockReading today = expr_clock_now();
    year = year_nearest_today(year, parts[1], parts[0], today.year, today.month, today.day);
  }
  if (!date_is_valid(year, parts[1], parts[0])) return date_from_days(0);
  std::string text = std::to_string(year);
  // The year is padded to four digits, so the text has the eight characters of CCYYMMDD.
  text = std::string(4 - std::min<size_t>(4, text.size()), '0') + text + two_digits(parts[1]) + two_digits(parts[0]);
  return date_from_text(text);
}

// Evaluates all the arguments first, in order, then applies the function. The cases index the
// required arguments directly and test the count only for optional ones, so a node must carry the
// required ones.
ExprValue call(const ExprNode& n, std::span<const uint8_t> record) {
  std::vector<ExprValue> a;
  a.reserve(n.args.size());
  for (const auto& arg : n.args) a.push_back(expr_eval(*arg, record));
  // Drops the fraction towards zero (2.9 gives 2, -2.9 gives -2) and limits the size, so that the
  // casts to int and size_t below cannot overflow; NaN counts as 0.
  auto whole = [](double v) {
    if (std::isnan(v)) return 0L;
    return static_cast<long>(std::clamp(std::trunc(v), -1e9, 1e9));
  };
  switch (n.func) {
    case ExprFunc::str: {
      const int len = a.size() > 1 ? static_cast<int>(whole(a[1].number)) : 10;
      const int dec = a.size() > 2 ? static_cast<int>(whole(a[2].number)) : 0;
      return text_value(format_str(a[0].number, len, dec));
    }
    case ExprFunc::dtos:
      return text_value(a[0].number > 0 ? a[0].text : std::string(8, ' '));
    case ExprFunc::upper:
      return text_value(upper_text(a[0].text));
    // Positions count from 1, and a start below 1 counts as 1. SUBSTR("ABCDE",2,3) has 4
    // characters left from position 2, takes 3 of them and gives "BCD". A start past the end must
    // return before the subtraction, which would wrap round in size_t.
    case ExprFunc::substr: {
      const std::string& s = a[0].text;
      const long start = std::max(1L, whole(a[1].number));
      if (static_cast<size_t>(start) > s.size()) return text_value("");
      size_t len = s.size() - static_cast<size_t>(start - 1);
      if (a.size() > 2) len = std::min(len, static_cast<size_t>(std::max(0L, whole(a[2].number))));
      return text_value(s.substr(static_cast<size_t>(start - 1), len));
    }
    case ExprFunc::left: {
      const size_t len = static_cast<size_t>(std::max(0L, whole(a[1].number)));
      return text_value(a[0].text.substr(0, std::min(len, a[0].text.size())));
    }
    case ExprFunc::right: {
      // Limited to the text's length first, so that the subtraction below cannot go under zero.
      const size_t len = std::min(static_cast<size_t>(std::max(0L, whole(a[1].number))), a[0].text.size());
      return text_value(a[0].text.substr(a[0].text.size() - len));
    }
    case ExprFunc::trim:
      return text_value(rtrim(a[0].text));
    case ExprFunc::ltrim: {
      const size_t first = a[0].text.find_first_not_of(' ');
      // An all-blank text has no first character to start from, and substr() would throw on npos.
      return text_value(first == std::string::npos ? "" : a[0].text.substr(first));
    }
    case ExprFunc::val:
      return number_value(expr_text_number(a[0].text));
    case ExprFunc::ctod:
      return ctod(a[0].text);
    case ExprFunc::date: {
      const ExprClockReading now = expr_clock_now();
      // An installed clock may return any numbers, so the reading is checked before it is made
      // into text.
      if (!date_is_valid(now.year, now.month, now.day)) return date_from_days(0);
      std::string y = std::to_string(now.year);
      y = std::string(4 - std::min<size_t>(4, y.size()), '0') + y;
      return date_from_text(y + two_digits(now.month) + two_digits(now.day));
    }
    case ExprFunc::time: {
      const ExprClockReading now = expr_clock_now();
      // The clamps keep each part to two digits, so the result is always eight characters.
      return text_value(two_digits(std::clamp(now.hour, 0, 99)) + ":" + two_digits(std::clamp(now.minute, 0, 99)) +
                        ":" + two_digits(std::clamp(now.second, 0, 99)));
    }
  }
  return text_value("");
}

}  // namespace

// Reads blanks, one sign, then digits with at most one point, and stops at the first character
// that does not fit: "12A4" gives 12, and a text with no digits gives zero.
double expr_text_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // All digits go into one whole number and the decimals are divided out
  // once, so that "123.45" reads as the double nearest to 123.45.
  double digits = 0;
  int decimals = 0;
  bool dot = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + (c - '0');
      if (dot) ++decimals;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      break;
    }
  }
  const double value = decimals > 0 ? digits / std::pow(10.0, decimals) : digits;
  return negative ? -value : value;
}

// Walks the tree from this node down, calling itself for the operands. Operators choose their
// meaning by the node's result type, which was settled when the expression was compiled.
ExprValue expr_eval(const ExprNode& n, std::span<const uint8_t> record) {
  switch (n.kind) {
    case ExprKind::field: {
      std::string bytes = field_bytes(n, record);
      switch (n.field_type) {
        case 'N': return number_value(expr_text_number(bytes));
        case 'D': return date_from_text(std::move(bytes));
        // Everything other than these four letters, a blank included, counts as false.
        case 'L': {
          const char c = bytes.empty() ? ' ' : bytes[0];
          return logical_value(c == 'T' || c == 't' || c == 'Y' || c == 'y');
        }
        default: return text_value(std::move(bytes));
      }
    }
    case ExprKind::text: return text_value(n.text);
    case ExprKind::number: return number_value(n.number);
    case ExprKind::logical: return logical_value(n.number != 0);
    case ExprKind::call: return call(n, record);
    case ExprKind::negate: return number_value(-expr_eval(*n.args[0], record).number);
    case ExprKind::multiply:
      return number_value(expr_eval(*n.args[0], record).number * expr_eval(*n.args[1], record).number);
    case ExprKind::divide: {
      // The divisor comes first; when it is 0 the dividend is not evaluated at all.
      const double d = expr_eval(*n.args[1], record).number;
      // dBASE shows a division by zero as an overflow; 0 keeps keys sortable.
      return number_value(d == 0 ? 0 : expr_eval(*n.args[0], record).number / d);
    }
    case ExprKind::add: {
      ExprValue a = expr_eval(*n.args[0], record);
      ExprValue b = expr_eval(*n.args[1], record);
      if (n.type == ExprType::character) return text_value(a.text + b.text);
      if (n.type == ExprType::numeric) return number_value(a.number + b.number);
      // The date may stand on either side of the plus sign.
      const ExprValue& date = a.type == ExprType::date ? a : b;
      const ExprValue& days = a.type == ExprType::date ? b : a;
      // A blank date stays blank; otherwise its number 0 plus 5 would turn into the real date of
      // day 5.
      if (date.number <= 0) return date_from_days(0);
      return date_from_days(date.number + std::trunc(days.number));
    }
    case ExprKind::subtract: {
      ExprValue a = expr_eval(*n.args[0], record);
      ExprValue b = expr_eval(*n.args[1], record);
      if (n.type == ExprType::character) {
        // dBASE's "-" joins text moving the left part's trailing blanks to the end.
        std::string left = rtrim(a.text);
        std::string joined = left + b.text;
        // "AB  " - "CD" joins "AB" and "CD" and then adds the 2 blanks, giving "ABCD  ": the same
        // length as with "+".
        joined.append(a.text.size() - left.size(), ' ');
        return text_value(std::move(joined));
      }
      if (n.type == ExprType::date) {
        if (a.number <= 0) return date_from_days(0);
        return date_from_days(a.number - std::trunc(b.number));
      }
      // Two dates also come here, and the difference of their day numbers is the number of days
      // between them.
      return number_value(a.number - b.number);
    }
  }
  return text_value("");
}

}  // namespace engine
