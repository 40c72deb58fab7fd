// The field readers of d4scan's records (declared in engine/d4.h), inline:
// a pass over a million records calls them millions of times. A stored
// number is read by the engine's one reader of them (engine/stored_number.h).
#pragma once

#include <string_view>

#include "engine/d4.h"
#include "engine/field_value.h"
#include "engine/stored_number.h"

namespace engine::scan {

inline std::string_view field_text(const d4scan_field& f, const unsigned char* record) {
  return {reinterpret_cast<const char*>(record) + f.offset, size_t(f.width)};
}

inline const stored_number::WordLayout* word_layout(const d4scan_field& f) {
  return f.word ? &f.layout : nullptr;
}

}  // namespace engine::scan

[[gnu::always_inline]] inline double d4scan_double(const d4scan_field& field,
                                                  const unsigned char* record) {
  using namespace engine::scan;
  // By division, as the record buffer's reader gives it where the processor
  // has no fused multiply-add: the same correctly rounded quotient.
  return engine::field_value<false>(field_text(field, record), field.type, word_layout(field), field.decimals);
}

[[gnu::always_inline]] inline long d4scan_int(const d4scan_field& field, const unsigned char* record) {
  using namespace engine::scan;
  using namespace engine::stored_number;
  if (field.type == 'N' || field.type == 'C') {
    // A whole number is its digits, without a trip through a double.
    PlainNumber n;
    const Shape shape = number_shape(field_text(field, record), word_layout(field), field.decimals, &n);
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
  using namespace engine::stored_number;
  if (field.type == '\0') {
    *units = 0;
    return true;
  }
  if (field.type != 'N' && field.type != 'C') return false;
  PlainNumber n;
  switch (number_shape(field_text(field, record), word_layout(field), field.decimals, &n)) {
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
