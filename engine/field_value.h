// A field's value as a double, by its type, from its stored text: what
// f4as_double gives from the record buffer, f4as_doubles from it in a batch
// and d4scan_double from a record of a scan.
#pragma once

#include <string_view>

#include "engine/dates.h"
#include "engine/stored_number.h"

namespace engine {

// Dates give their day number, logicals 1 for true ("T", "Y") and 0 else,
// every other type the number stored (engine/stored_number.h; `layout` as
// for number_shape there).
template <bool kFused>
[[gnu::always_inline]] inline double field_value(std::string_view text, char type,
                                                 const stored_number::WordLayout* layout, int decimals) {
  switch (type) {
    case 'D': return double(date_to_days(text));
    case 'L': return !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
    default: return stored_number::number_value<kFused>(text, layout, decimals);
  }
}

}  // namespace engine
