// Number formats of the number writers and entry fields: right-aligned in a
// width, minus sign just before the first digit, all "*" when too wide.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "toolkit/w4.h"
#include "toolkit/w4format.h"

namespace toolkit {

namespace {

constexpr int kMaxWidth = 128;
constexpr int kMaxDecimals = 15;
constexpr double kPowersOfTen[kMaxDecimals + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

int clamp_width(int width) { return width < 0 ? 0 : (width > kMaxWidth ? kMaxWidth : width); }

std::string fit(const std::string& body, int width) {
  if (static_cast<int>(body.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - body.size(), ' ') + body;
}

}  // namespace

std::string format_long(long value, int width) {
  width = clamp_width(width);
  return fit(std::to_string(value), width);
}

std::string format_double(double value, int width, int decimals) {
  width = clamp_width(width);
  if (!std::isfinite(value)) return std::string(static_cast<size_t>(width), '*');
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  if (decimals > width - 1) decimals = width > 0 ? width - 1 : 0;
  // Rounded half away from zero at the last decimal shown.
  const double scaled = std::round(std::fabs(value) * kPowersOfTen[decimals]);
  if (!std::isfinite(scaled)) return std::string(static_cast<size_t>(width), '*');
  // The digits of the scaled value; every whole number below 1e18 is exact
  // as an integer, the common case, converted without the cost of a general
  // conversion.
  char digits[400];
  size_t count;
  if (scaled < 1e18) {
    count = static_cast<size_t>(
        std::to_chars(digits, digits + sizeof digits, static_cast<unsigned long long>(scaled)).ptr -
        digits);
  } else {
    count = static_cast<size_t>(std::snprintf(digits, sizeof digits, "%.0f", scaled));
  }
  // At least one digit before the point; a value that rounds to zero shows
  // no minus sign.
  const size_t places = static_cast<size_t>(decimals);
  const size_t shown = std::max(count, places + 1);
  const bool minus = value < 0 && scaled != 0;
  const size_t body = shown + (places > 0 ? 1 : 0) + (minus ? 1 : 0);
  if (body > static_cast<size_t>(width)) return std::string(static_cast<size_t>(width), '*');
  std::string out(static_cast<size_t>(width), ' ');
  char* p = out.data() + (static_cast<size_t>(width) - body);
  if (minus) *p++ = '-';
  const size_t zeros = shown - count;
  for (size_t i = 0; i < shown; ++i) {
    if (places > 0 && i == shown - places) *p++ = '.';
    *p++ = i < zeros ? '0' : digits[i - zeros];
  }
  return out;
}

}  // namespace toolkit

void w4format_long(long value, int width, char* out) {
  if (out == nullptr) return;
  const std::string text = toolkit::format_long(value, width);
  std::memcpy(out, text.c_str(), text.size() + 1);
}

void w4format_double(double value, int width, int decimals, char* out) {
  if (out == nullptr) return;
  const std::string text = toolkit::format_double(value, width, decimals);
  std::memcpy(out, text.c_str(), text.size() + 1);
}

int w4int_at(int row, int column, int value, int width) {
  return w4text_at(row, column, toolkit::format_long(value, width).c_str());
}

int w4long_at(int row, int column, long value, int width) {
  return w4text_at(row, column, toolkit::format_long(value, width).c_str());
}

int w4double_at(int row, int column, double value, int width, int decimals) {
  return w4text_at(row, column, toolkit::format_double(value, width, decimals).c_str());
}
