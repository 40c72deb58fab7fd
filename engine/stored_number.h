// The value of a number stored as text in a numeric field ("  -12.50"), the
// one reader behind the record buffer's f4as_double, the batch read
// f4as_doubles and the scans' d4scan_double, d4scan_int and d4scan_units:
// all of them give the same double for the same text, bit for bit.
//
// A text is read by the first of three ways that takes it:
//   the word     the shape the engine writes (blanks, a minus, at least one
//                digit, the point where the field's decimals put it, the
//                decimals) in a field of at most eight characters, read as
//                one eight-byte word with no branch on the characters;
//   plain        any other plain number: blanks, a minus just before the
//                digits, at most 15 digits with at most one point among them,
//                blanks; read character by character, again without a branch
//                on them;
//   in full      anything else (a plus, NULs, stray text, more digits): the
//                longest number the text starts with once blanks and NULs
//                are trimmed from both ends, 0 when it starts with none.
// A plain number's value is its digits as a whole number divided by its
// power of ten, both exact, so the correctly rounded quotient is the nearest
// double, as the full parser gives it. Blanks alone read 0.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/decimal_quotient.h"

namespace engine::stored_number {

// Where a field of at most eight characters lies in the eight bytes that end
// with it, and where its point falls: the bytes before the field, and those
// of the whole part (all eight without decimals). Byte i of a word is
// character i of the eight.
struct WordLayout {
  uint64_t outside = 0;
  uint64_t whole = 0;
};

// The layout of a field `width` wide with `decimals`, when its number can
// be read as a word: 1 to 8 wide, room for a digit before the point.
constexpr bool fits_word(int width, int decimals) {
  return width >= 1 && width <= 8 && decimals >= 0 && decimals < width;
}
constexpr WordLayout word_layout(int width, int decimals) {
  if (!fits_word(width, decimals)) return {};
  const int before = 8 - width, point = 8 - decimals - (decimals > 0);
  return {before > 0 ? (uint64_t(1) << (8 * before)) - 1 : 0,
          point < 8 ? (uint64_t(1) << (8 * point)) - 1 : ~uint64_t(0)};
}

enum class Shape { plain, blank, other };

// A plain number: its digits as a whole number, how many there are and how
// many stand after the point.
struct PlainNumber {
  uint64_t digits = 0;
  int count = 0;
  int after = 0;
  bool negative = false;
};

// The eight bytes that end at `end`, character by character from the
// lowest byte: the caller guarantees that all eight may be read.
[[gnu::always_inline]] inline uint64_t word_ending(const unsigned char* end) {
  uint64_t x;
  std::memcpy(&x, end - 8, 8);
  if constexpr (std::endian::native != std::endian::little) x = __builtin_bswap64(x);
  return x;
}

// The number in the engine's own shape in the eight bytes `x` (its field's
// `layout` and `decimals`). False for any other text.
[[gnu::always_inline]] inline bool word_number(uint64_t x, const WordLayout& layout, int decimals,
                                               PlainNumber* out) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  // The bytes before the field count as blanks.
  x = (x & ~layout.outside) | (0x20 * kOnes & layout.outside);
  const uint64_t y = x ^ (0x30 * kOnes);  // a digit is now its value, 0-9
  // The top bit of each byte that is not a digit.
  uint64_t others = (((y & (0x7F * kOnes)) + 0x76 * kOnes) | y) & (0x80 * kOnes);
  const uint64_t whole = layout.whole;
  uint64_t digits = y;
  if (decimals > 0) {
    const uint64_t upto = (whole << 8) | 0xFF;  // the whole part and the point
    const uint64_t point = upto ^ whole;
    if ((x & point) != ('.' * kOnes & point)) return false;
    others &= ~point;
    // The point taken out: the whole part moves up into its place.
    digits = ((y & whole) << 8) | (y & ~upto);
  }
  // What is not a digit must be the leading run, blanks with a minus last,
  // and leave at least one digit before the point.
  const uint64_t lead = (others >> 7) * 0xFF;
  if ((lead & (lead + 1)) != 0 || (lead & (whole ^ (whole >> 8))) != 0) return false;
  const uint64_t blanks = 0x20 * kOnes & lead;
  const uint64_t shown = x & lead;
  bool negative = false;
  if (shown != blanks) {
    // The last byte of the run, its top byte, must be the minus.
    const uint64_t last = lead ^ (lead >> 8);
    if (shown != (blanks ^ (uint64_t('-' ^ ' ') * kOnes & last))) return false;
    negative = true;
  }
  digits &= decimals > 0 ? ~(lead << 8) : ~lead;
  // Eight digits, the first the most significant, as one number: pairs,
  // then fours, then the eight.
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFULL;
  digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFULL;
  digits = (digits * 10000 + (digits >> 32)) & 0xFFFFFFFFULL;
  out->digits = digits;
  out->count = 8 - std::countr_one(lead) / 8 - (decimals > 0);
  out->after = decimals;
  out->negative = negative;
  return true;
}

// The plain number in a text wider than 64 characters (out of line).
Shape wide_shape(std::string_view text, PlainNumber* out);

// The plain number in `text`, character by character: each character marks
// its position in one of four masks (blank, minus, digit, point), and the
// shape is checked on the masks at the end. A loop that stopped at the first
// blank or at the point would guess wrong at every field whose number is of
// another length than the last one's.
[[gnu::always_inline]] inline Shape text_shape(std::string_view text, PlainNumber* out) {
  const size_t width = text.size();
  if (width == 0) return Shape::blank;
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

// The shape of the number in `text`, a field's characters. `layout`: the
// field's word layout when at least eight bytes of the record end with the
// field and fits_word(width, decimals) holds, else nullptr.
[[gnu::always_inline]] inline Shape number_shape(std::string_view text, const WordLayout* layout,
                                                 int decimals, PlainNumber* out) {
  if (layout &&
      word_number(word_ending(reinterpret_cast<const unsigned char*>(text.data()) + text.size()), *layout,
                  decimals, out))
    return Shape::plain;
  return text_shape(text, out);
}

// A plain number's value. kFused: for code compiled for fused multiply-add
// only (decimal_quotient.h).
template <bool kFused>
[[gnu::always_inline]] inline double plain_value(const PlainNumber& n) {
  const double v = decimal_quotient<kFused>(n.digits, n.after);
  return n.negative ? -v : v;
}

// The full parser: the longest number `text` starts with once trimmed of
// blanks and NULs at both ends (a plus allowed), 0 when it starts with none
// or the number is out of a double's range (out of line).
double parsed_number(std::string_view text);

// The value of the number in the engine's own shape in the eight bytes that
// end at `end` (the field's end), as number_value gives it; false for any
// other text, which the caller then reads by number_value.
template <bool kFused>
[[gnu::always_inline]] inline bool word_value(const unsigned char* end, const WordLayout& layout, int decimals,
                                              double* out) {
  PlainNumber n;
  if (!word_number(word_ending(end), layout, decimals, &n)) return false;
  *out = plain_value<kFused>(n);
  return true;
}

// The value of the number stored in `text` (`layout` as for number_shape).
template <bool kFused>
[[gnu::always_inline]] inline double number_value(std::string_view text, const WordLayout* layout,
                                                  int decimals) {
  PlainNumber n;
  switch (number_shape(text, layout, decimals, &n)) {
    case Shape::plain: return plain_value<kFused>(n);
    case Shape::blank: return 0;
    case Shape::other: break;
  }
  return parsed_number(text);
}

}  // namespace engine::stored_number
