// The field readers of d4scan's records (declared in engine/d4.h), inline:
// a pass over a million records calls them millions of times.
//
// A stored number is read without a branch on its characters: each
// character of the field marks its position in one of five masks (blank,
// minus, digit, point, other), and the shape of the number is checked on
// the masks at the end. A loop that stopped at the first blank or at the
// point would guess wrong at every field whose number is of another length
// than the last one's.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

#include "engine/d4.h"
#include "engine/decimal_quotient.h"

namespace engine::scan {

enum class Shape { plain, blank, other };

// A plain number: blanks, a minus, digits with at most one point among
// them, blanks; at most 15 digits, so that its value is exact in a double.
struct PlainNumber {
  uint64_t digits = 0;
  int count = 0;  // digits in all
  int after = 0;  // digits after the point
  bool negative = false;
};

// The same for a field wider than 64 characters (out of line).
Shape wide_shape(std::string_view text, PlainNumber* out);

// Each byte of `x` that is `c`: its top bit set, the rest clear.
constexpr uint64_t bytes_equal(uint64_t x, unsigned char c) {
  const uint64_t y = x ^ (uint64_t(c) * 0x0101010101010101);
  return ~(((y & 0x7F7F7F7F7F7F7F7F) + 0x7F7F7F7F7F7F7F7F) | y | 0x7F7F7F7F7F7F7F7F);
}
// Each byte of `x` that is a digit, the same way.
constexpr uint64_t bytes_digit(uint64_t x) {
  const uint64_t t = x ^ 0x3030303030303030;
  return ~(((t & 0x7F7F7F7F7F7F7F7F) + 0x7676767676767676) | t) & 0x8080808080808080;
}
// The top bits of the eight bytes as eight bits, byte k at bit k.
constexpr unsigned byte_bits(uint64_t flags) {
  return unsigned(((flags >> 7) * 0x0102040810204080) >> 56);
}

// The bytes below the lowest `k` bytes' worth as blanks, or as blanks with
// a minus last: 0 neither, 1 blanks, 2 with the minus.
[[gnu::always_inline]] inline int blanks_below(uint64_t x, int k) {
  const uint64_t below = k == 0 ? 0 : (uint64_t(1) << (8 * k)) - 1;
  const uint64_t blanks = 0x2020202020202020 & below;
  if ((x & below) == blanks) return 1;
  if (k > 0 && (x & below) == (blanks ^ (uint64_t(' ' ^ '-') << (8 * (k - 1))))) return 2;
  return 0;
}

// A number of at most eight characters that ends the field, read from the
// eight bytes that end with the field (`end` points just past it; bytes of
// the field before are taken as blanks). False when it is not of that
// shape: the caller reads it character by character.
[[gnu::always_inline]] inline bool right_aligned(const char* end, size_t width, int decimals,
                                                 PlainNumber* out) {
  uint64_t x;
  __builtin_memcpy(&x, end - 8, 8);
  const uint64_t before = (uint64_t(1) << (8 * (8 - width))) - 1;  // width is 1 to 8
  x = (x & ~before) | (0x2020202020202020 & before);
  uint64_t digit = bytes_digit(x);
  const unsigned digits = byte_bits(digit);
  // First the shape the engine writes: the point where the field's
  // decimals put it, digits from before it to the end, then blanks and a
  // minus below them.
  const int at = 7 - decimals;
  unsigned point = decimals > 0 && at >= 0 && ((x >> (8 * at)) & 0xFF) == '.' ? 1u << at : 0;
  unsigned body = digits | point;
  unsigned first = body & (0 - body);
  int sign = 0;
  if ((decimals == 0 || point != 0) && digits != 0 && body + first == 0x100)
    sign = blanks_below(x, std::countr_zero(first));
  if (sign == 0) {
    // Any other plain number: blanks, a minus just before the digits, one
    // run of digits with at most one point, reaching the end.
    point = byte_bits(bytes_equal(x, '.'));
    const unsigned minus = byte_bits(bytes_equal(x, '-')), blank = byte_bits(bytes_equal(x, ' '));
    body = digits | point;
    first = body & (0 - body);
    if ((blank | minus | body) != 0xFF || digits == 0 || (point & (point - 1)) != 0 ||
        body + first != 0x100 || (minus != 0 && minus != first >> 1))
      return false;
    sign = minus != 0 ? 2 : 1;
  }
  uint64_t v = x ^ 0x3030303030303030;
  if (point != 0) {
    // The bytes before the point move up over it.
    const uint64_t below = (uint64_t(1) << (8 * std::countr_zero(point))) - 1;
    v = ((v & below) << 8) | (v & (~below << 8));
    digit = ((digit & below) << 8) | (digit & (~below << 8));
  }
  v &= (digit >> 7) * 0xFF;
  // Pairs, fours, then all eight digits, the first the most significant.
  v = (v * (1 + (10 << 8))) >> 8;
  v = ((v & 0x00FF00FF00FF00FF) * (1 + (100 << 16))) >> 16;
  v = ((v & 0x0000FFFF0000FFFF) * (1 + (uint64_t(10000) << 32))) >> 32;
  out->digits = v;
  out->count = 8 - std::countr_zero(body) - (point != 0);
  out->after = point == 0 ? 0 : 7 - std::countr_zero(point);
  out->negative = sign == 2;
  return true;
}

// `word`: the field is at most eight characters and at least eight bytes
// of the record end with it (d4scan_field::word); `decimals` are the
// field's.
[[gnu::always_inline]] inline Shape number_shape(std::string_view text, bool word, int decimals,
                                                 PlainNumber* out) {
  const size_t width = text.size();
  if (width == 0) return Shape::blank;
  if (word && right_aligned(text.data() + width, width, decimals, out)) return Shape::plain;
  if (width > 64) return wide_shape(text, out);
  uint64_t blank = 0, minus = 0, digit = 0, point = 0;
  uint64_t digits = 0;
  for (size_t k = 0; k < width; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    const uint64_t bit = uint64_t(1) << k;
    const unsigned d = unsigned(c) - unsigned('0');
    const uint64_t is_digit = d < 10;
    digit |= bit & (0 - is_digit);
    blank |= bit & (0 - uint64_t(c == ' '));
    minus |= bit & (0 - uint64_t(c == '-'));
    point |= bit & (0 - uint64_t(c == '.'));
    // Times ten and the digit, or times one and nothing.
    digits = digits * (1 + 9 * is_digit) + d * is_digit;
  }
  const uint64_t all = width == 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
  if (blank == all) return Shape::blank;
  const uint64_t body = digit | point;
  const uint64_t first = body & (0 - body);
  // Just above the run of digits and point, when they make one run (0 when
  // it reaches the last character of 64).
  const uint64_t above = body + first;
  const int top = above == 0 ? 64 : std::countr_zero(above);
  const int count = top - std::countr_zero(body | (uint64_t(1) << 63)) - (point != 0);
  // Nothing but the four kinds; one run of digits and at most one point,
  // with at least one digit; a minus only just before the run; blanks
  // only around the two.
  const bool plain = (blank | minus | body) == all && digit != 0 && (point & (point - 1)) == 0 &&
                     (above & body) == 0 && (minus == 0 || minus == first >> 1) && count <= 15;
  if (!plain) return Shape::other;
  out->digits = digits;
  out->count = count;
  out->after = point == 0 ? 0 : top - 1 - std::countr_zero(point);
  out->negative = minus != 0;
  return Shape::plain;
}

inline std::string_view field_text(const d4scan_field& f, const unsigned char* record) {
  return {reinterpret_cast<const char*>(record) + f.offset, size_t(f.width)};
}

// Any value but a plain or blank number's (out of line).
double other_value(const d4scan_field& field, const unsigned char* record);

}  // namespace engine::scan

[[gnu::always_inline]] inline double d4scan_double(const d4scan_field& field,
                                                  const unsigned char* record) {
  using namespace engine::scan;
  if (field.type == 'N' || field.type == 'C') {
    PlainNumber n;
    switch (number_shape(field_text(field, record), field.word, field.decimals, &n)) {
      case Shape::plain: {
        // The correctly rounded quotient, as the record buffer's reader gives it.
        const double v = double(n.digits) / engine::kExactTens[n.after];
        return n.negative ? -v : v;
      }
      case Shape::blank: return 0;
      case Shape::other: break;
    }
  }
  return other_value(field, record);
}

[[gnu::always_inline]] inline long d4scan_int(const d4scan_field& field, const unsigned char* record) {
  using namespace engine::scan;
  if (field.type == 'N' || field.type == 'C') {
    // A whole number is its digits, without a trip through a double.
    PlainNumber n;
    const Shape shape = number_shape(field_text(field, record), field.word, field.decimals, &n);
    if (shape == Shape::blank) return 0;
    if (shape == Shape::plain && n.after == 0) {
      if (!n.negative) return n.digits >= 2147483647 ? 2147483647L : long(n.digits);
      return n.digits >= 2147483648 ? -2147483647L - 1 : -long(n.digits);
    }
  }
  const double v = d4scan_double(field, record);
  if (v >= 2147483647.0) return 2147483647L;
  if (v <= -2147483648.0) return -2147483647L - 1;
  return static_cast<long>(v);
}

[[gnu::always_inline]] inline bool d4scan_units(const d4scan_field& field, const unsigned char* record,
                                                int scale, long long* units) {
  using namespace engine::scan;
  if (field.type == '\0') {
    *units = 0;
    return true;
  }
  if (field.type != 'N' && field.type != 'C') return false;
  PlainNumber n;
  switch (number_shape(field_text(field, record), field.word, field.decimals, &n)) {
    case Shape::blank: *units = 0; return true;
    case Shape::other: return false;
    case Shape::plain: break;
  }
  // Below 10^18 in size, so that sums of many stay far from overflow.
  const int shift = scale - n.after;
  if (n.after > field.decimals || shift < 0 || n.count + shift > 18) return false;
  long long v = static_cast<long long>(n.digits);
  for (int i = 0; i < shift; ++i) v *= 10;
  *units = n.negative ? -v : v;
  return true;
}
