// A ledger record as the long listings take it straight from the file (a
// batch's copy or the table's mapping), and its fields' texts read from it
// as the record buffer would give them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/d4.h"
#include "engine/table_scan.h"

struct TakenRecord {
  const unsigned char* bytes;
  size_t length;
};

// Whether a record holds a NUL anywhere, which cuts the texts of its fields.
inline bool holds_nul(const unsigned char* record, size_t length) {
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t w;
    std::memcpy(&w, record + i, 8);
    if (((w - 0x0101010101010101) & ~w & 0x8080808080808080) != 0) return true;
  }
  for (; i < length; ++i)
    if (record[i] == 0) return true;
  return false;
}

// A field's stored text in a record, as f4as_view gives it: cut at a NUL
// when the record `has_nul` (holds_nul).
inline std::string_view stored_text(const d4scan_field& field, const unsigned char* record,
                                    bool has_nul = true) {
  const std::string_view text = engine::scan::field_text(field, record);
  return has_nul ? text.substr(0, std::min(text.size(), text.find('\0'))) : text;
}
