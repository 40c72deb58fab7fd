// The out-of-line parts of the reader of stored numbers: the plain number in
// a text too wide for the masks, and the full parser.
#include "engine/stored_number.h"

#include <charconv>
#include <cmath>

namespace engine::stored_number {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

}  // namespace

Shape wide_shape(std::string_view text, PlainNumber* out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && *p == ' ') ++p;
  if (p == end) return Shape::blank;
  PlainNumber n;
  n.negative = *p == '-';
  if (n.negative) ++p;
  bool point = false;
  for (; p < end; ++p) {
    const unsigned d = unsigned(*p) - unsigned('0');
    if (d < 10) {
      // Leading zeros count towards the 15 too. Up to 15 digits stay below 2^53, so a double holds
      // them exactly before the division.
      if (n.count == 15) return Shape::other;
      n.digits = n.digits * 10 + d;
      ++n.count;
      n.after += point ? 1 : 0;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  while (p < end && *p == ' ') ++p;
  // A second point stops the loop short of the end: 1.2.3 breaks off with digits 12 and is
  // refused. A lone minus or point fails for want of a digit.
  if (p != end || n.count == 0) return Shape::other;
  *out = n;
  return Shape::plain;
}

double parsed_number(std::string_view text) {
  std::string_view s = trim(text);
  // from_chars takes a leading minus but not a plus.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  // The fixed format reads no exponent: 1E5 gives 1.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  (void)end;
  // from_chars also accepts inf and nan, which the finite test turns into 0.
  return ec == std::errc() && std::isfinite(v) ? v : 0;
}

}  // namespace engine::stored_number
