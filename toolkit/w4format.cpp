// Number formats of the number writers and entry fields: right-aligned in a
// width, minus sign just before the first digit, all "*" when too wide.
//
// Each number is made in a buffer of the widest width on the stack: the
// number writers of a report of a million lines make millions of them.
#include <array>
#include <bit>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "toolkit/w4.h"
#include "toolkit/w4format.h"
#include "toolkit/w4write.h"

namespace toolkit {

namespace {

constexpr int kMaxWidth = 128;
constexpr int kMaxDecimals = 15;
constexpr double kPowersOfTen[kMaxDecimals + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr double kExactIntegers = 9007199254740992.0;  // 2^53: every whole number below is exact

// "00" to "99": two digits written at once.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[size_t(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[size_t(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the two digits of `pair` (below 100) just before `p`.
char* put_pair(char* p, unsigned long long pair) {
  p -= 2;
  std::memcpy(p, kDigitPairs.data() + 2 * pair, 2);
  return p;
}

int clamp_width(int width) { return width < 0 ? 0 : (width > kMaxWidth ? kMaxWidth : width); }

// The formatted number: exactly `width` characters.
using Formatted = std::array<char, kMaxWidth + 1>;

// Each writer below puts exactly the (clamped) width of characters at `out`,
// which has room for them.
std::string_view stars(char* out, int width) {
  std::memset(out, '*', static_cast<size_t>(width));
  return {out, static_cast<size_t>(width)};
}

// `body` right-aligned in `width`, or all "*" when it is longer.
std::string_view fit(std::string_view body, int width, char* out) {
  if (static_cast<int>(body.size()) > width) return stars(out, width);
  const size_t blanks = static_cast<size_t>(width) - body.size();
  std::memset(out, ' ', blanks);
  std::memcpy(out + blanks, body.data(), body.size());
  return {out, static_cast<size_t>(width)};
}

std::string_view long_into(long value, int width, char* out) {
  width = clamp_width(width);
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return fit({digits, static_cast<size_t>(end - digits)}, width, out);
}

// 10^0 .. 10^19 as whole numbers.
constexpr std::array<unsigned long long, 20> kWholeTens = {
    1ULL,           10ULL,           100ULL,           1000ULL,           10000ULL,
    100000ULL,      1000000ULL,      10000000ULL,      100000000ULL,      1000000000ULL,
    10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
    1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL, 1000000000000000000ULL,
    10000000000000000000ULL};

// How many digits `n` has (at least 1): from its length in bits, without a
// loop whose length would depend on the number.
int digit_count(unsigned long long n) {
  n |= 1;  // 0 has one digit too; no other count changes, the powers of ten being even
  const int guess = ((64 - __builtin_clzll(n)) * 1233) >> 12;  // log10 from log2
  return guess + (n >= kWholeTens[size_t(guess)] ? 1 : 0);
}

// `whole` (the value times 10^decimals, rounded) right-aligned in `width` at
// `out`, a minus before it when `negative`, or all "*" when it is too wide.
// With `blanks_there` the characters before the number are left as they
// are (a caller's buffer of blanks); else they are made blanks.
std::string_view units_into(unsigned long long units, size_t d, bool negative, int width,
                            char* out, bool blanks_there) {
  const unsigned long long whole_part = units / kWholeTens[d];
  // At least one digit before the point, "0" below 1.
  const size_t used = size_t(digit_count(whole_part)) + (d > 0 ? d + 1 : 0) + (negative ? 1 : 0);
  if (used > static_cast<size_t>(width)) return stars(out, width);
  // The digits from the right, the decimals first, then the point, the
  // whole part and the sign.
  char* p = out + width;
  size_t done = 0;
  for (; done + 2 <= d; done += 2, units /= 100) p = put_pair(p, units % 100);
  if (done < d) {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  }
  if (d > 0) *--p = '.';
  for (; units >= 100; units /= 100) p = put_pair(p, units % 100);
  if (units >= 10)
    p = put_pair(p, units);
  else
    *--p = static_cast<char>('0' + units);
  if (negative) *--p = '-';
  if (!blanks_there) std::memset(out, ' ', static_cast<size_t>(p - out));
  return {out, static_cast<size_t>(width)};
}

// The eight digits of `n` (below 10^8), the first in the lowest byte: all
// at once, four and four, then two and two, then one and one, in lanes of
// one word.
uint64_t eight_digits(uint64_t n) {
  const uint64_t high = n / 10000, low = n % 10000;
  uint64_t v = high | (low << 32);
  const uint64_t hundreds = ((v * 10486) >> 20) & 0x0000007F0000007FULL;  // v / 100 in each lane
  v = hundreds | ((v - hundreds * 100) << 16);
  const uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000FULL;  // v / 10 in each lane
  v = tens | ((v - tens * 10) << 8);
  return v | 0x3030303030303030ULL;
}

// The common amount of a report: 2 decimals, below 100 million, 8 to 16
// wide. The same characters as units_into, made without a loop over the
// digits (whose number varies from line to line): the last eight characters
// as one word of the last eight digits with the point put in and the leading
// zeros made blanks by a mask, and at most four characters before them.
std::string_view pennies_into(uint64_t pennies, bool negative, int width, char* out) {
  const int shown = digit_count(pennies / 100);  // whole digits, 1 to 8
  if (shown + 3 + (negative ? 1 : 0) > width) return stars(out, width);
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  const uint64_t d = eight_digits(pennies % 100000000);
  // The last eight: five whole digits, the point, the two decimals.
  uint64_t tail = ((d >> 8) & 0xFFFFFFFFFFULL) | (uint64_t('.') << 40) | (d & 0xFFFF000000000000ULL);
  const int zeros = shown < 5 ? 5 - shown : 0;  // whole digits of the tail not shown
  const uint64_t unshown = (uint64_t(1) << (8 * zeros)) - 1;
  tail = (tail & ~unshown) | (kBlanks & unshown);
  if (negative && zeros > 0) {
    const int sign = 8 * (zeros - 1);
    tail = (tail & ~(uint64_t(0xFF) << sign)) | (uint64_t('-') << sign);
  }
  // Blanks before the tail (the width is at most 16), then the tail and the
  // whole digits before it.
  std::memcpy(out, &kBlanks, 8);
  std::memcpy(out + width - 8, &tail, 8);
  if (shown >= 6) out[width - 9] = static_cast<char>(d & 0xFF);
  if (shown >= 7) {
    const size_t top = 2 * static_cast<size_t>(pennies / 100000000);  // the two digits before those
    out[width - 10] = kDigitPairs[top + 1];
    if (shown == 8) out[width - 11] = kDigitPairs[top];
  }
  if (negative && zeros == 0) out[width - 4 - shown] = '-';
  return {out, static_cast<size_t>(width)};
}

std::string_view double_into(double value, int width, int decimals, char* out,
                             bool blanks_there = false) {
  if constexpr (std::endian::native == std::endian::little) {
    // The report amount first, with nothing to cut: 2 decimals, 8 to 16
    // wide, rounded half away from zero as below (NaN and the infinities
    // fail the comparison and go on below).
    if (decimals == 2 && width >= 8 && width <= 16) {
      const double raw = std::fabs(value) * 100;
      if (raw < 1e10) {
        auto pennies = static_cast<uint64_t>(raw);
        if (raw - static_cast<double>(pennies) >= 0.5) ++pennies;
        if (pennies < 10000000000) return pennies_into(pennies, value < 0 && pennies != 0, width, out);
      }
    }
  }
  width = clamp_width(width);
  if (!std::isfinite(value)) return stars(out, width);
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  if (decimals > width - 1) decimals = width > 0 ? width - 1 : 0;
  // Rounded half away from zero at the last decimal shown. Below 2^53 the
  // whole part of the scaled value, and what is left after it, are exact:
  // the rounding needs neither the library call nor a trip back to double.
  const double raw = std::fabs(value) * kPowersOfTen[decimals];
  const size_t d = static_cast<size_t>(decimals);
  if (raw < kExactIntegers) {
    auto whole = static_cast<long long>(raw);
    if (raw - static_cast<double>(whole) >= 0.5) ++whole;
    // A value that rounds to zero has no sign.
    return units_into(static_cast<unsigned long long>(whole), d, value < 0 && whole != 0, width,
                      out, blanks_there);
  }
  const double scaled = std::round(raw);
  if (!std::isfinite(scaled)) return stars(out, width);
  const bool negative = value < 0;  // not below 2^53 once scaled: never rounds to zero
  char digits[400];
  const auto n = static_cast<size_t>(std::snprintf(digits, sizeof digits, "%.0f", scaled));
  // At least one digit before the decimals, then the sign and the point.
  char padded[420];
  const size_t zeros = n < d + 1 ? d + 1 - n : 0;
  std::memset(padded, '0', zeros);
  std::memcpy(padded + zeros, digits, n);
  const size_t whole = zeros + n - d;
  char body[kMaxWidth + 420];
  size_t at = 0;
  if (negative) body[at++] = '-';
  std::memcpy(body + at, padded, whole);
  at += whole;
  if (d > 0) {
    body[at++] = '.';
    std::memcpy(body + at, padded + whole, d);
    at += d;
  }
  return fit({body, at}, width, out);
}

}  // namespace

std::string format_long(long value, int width) {
  Formatted out;
  return std::string(long_into(value, width, out.data()));
}

std::string format_double(double value, int width, int decimals) {
  Formatted out;
  return std::string(double_into(value, width, decimals, out.data()));
}

}  // namespace toolkit

using toolkit::Formatted;

void w4format_long(long value, int width, char* out) {
  if (out == nullptr) return;
  out[toolkit::long_into(value, width, out).size()] = '\0';
}

void w4format_double(double value, int width, int decimals, char* out) {
  if (out == nullptr) return;
  out[toolkit::double_into(value, width, decimals, out).size()] = '\0';
}

void w4format_double_on_blanks(double value, int width, int decimals, char* out) {
  if (out != nullptr) toolkit::double_into(value, width, decimals, out, true);
}

int w4int_at(int row, int column, int value, int width) {
  Formatted text;
  return toolkit::current_write(row, column, toolkit::long_into(value, width, text.data()));
}

int w4long_at(int row, int column, long value, int width) {
  Formatted text;
  return toolkit::current_write(row, column, toolkit::long_into(value, width, text.data()));
}

int w4double_at(int row, int column, double value, int width, int decimals) {
  Formatted text;
  return toolkit::current_write(row, column, toolkit::double_into(value, width, decimals, text.data()));
}
