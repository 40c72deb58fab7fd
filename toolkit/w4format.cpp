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
  const double scaled = std::round(std::fabs(value) * std::pow(10.0, decimals));
  if (!std::isfinite(scaled)) return std::string(static_cast<size_t>(width), '*');
  char digits_buffer[400];
  std::snprintf(digits_buffer, sizeof digits_buffer, "%.0f", scaled);
  std::string digits = digits_buffer;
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
