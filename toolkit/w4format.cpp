// Number formats of the number writers and entry fields: right-aligned in a
// width, minus sign just before the first digit, all "*" when too wide.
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
constexpr double kExactIntegers = 9007199254740992.0;  // 2^53: every whole number below is exact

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
  std::string digits;
  if (scaled < kExactIntegers) {
    // A whole number held exactly: its digits without the printf machinery,
    // which reports of a million lines would otherwise spend most time in.
    digits = std::to_string(static_cast<unsigned long long>(scaled));
  } else {
    char digits_buffer[400];
    std::snprintf(digits_buffer, sizeof digits_buffer, "%.0f", scaled);
    digits = digits_buffer;
  }
  if (static_cast<int>(digits.size()) < decimals + 1)
    digits.insert(0, static_cast<size_t>(decimals + 1) - digits.size(), '0');
  if (decimals > 0) digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
  // A value that rounds to zero shows no minus sign.
  if (value < 0 && scaled != 0) digits.insert(0, "-");
  return fit(digits, width);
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
