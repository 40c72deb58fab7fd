// Reading several fields of the current record in one call, for the walks
// that read the same few fields of every record of a large table: the handles
// are checked and the record looked at once for all of them, where reading
// them one by one checks each afresh.
//
// The values are exactly those of f4as_double and f4as_view: the common
// shape of a stored number is read here, and every other text (and every
// field that is not numeric) is handed to f4as_double itself.
#include <cstring>
#include <span>
#include <string_view>

#include "engine/decimal_quotient.h"
#include "engine/table_registry.h"

namespace engine {
namespace {

constexpr int kFieldsPerTable = kDbfMaxFields;
// Digits a stored number may have for its value to be read here: as the
// single reads, up to 15, whose whole number and power of ten are exact.
constexpr int kMostDigits = 15;

// The field behind a handle, or nullptr (nothing reported: the caller then
// reads the field alone, which reports it).
const FieldDesc* field_of(int handle, const TableSlot** table) {
  if (handle < 0) return nullptr;
  const TableSlot* t = table_at(handle / kFieldsPerTable);
  if (!t) return nullptr;
  const size_t f = size_t(handle % kFieldsPerTable);
  if (f >= t->header.fields.size()) return nullptr;
  *table = t;
  return &t->header.fields[f];
}

bool is_digit(char c) { return unsigned(c) - unsigned('0') < 10; }

// A number as this engine stores it in an N field of `decimals` decimals:
// blanks, an optional minus, at least one digit, and (with decimals) the
// point and exactly that many digits, nothing after. False for any other
// text, which the caller reads in full.
bool stored_number(std::string_view text, int decimals, double* out) {
  const char* p = text.data();
  const size_t size = text.size();
  const size_t d = size_t(decimals);
  if (decimals < 0 || decimals > kMostDigits || size < (d > 0 ? d + 2 : 1)) return false;
  size_t point = size;  // where the whole part ends
  if (d > 0) {
    point = size - d - 1;
    if (p[point] != '.') return false;
  }
  size_t first = point;  // the whole part's first digit
  while (first > 0 && is_digit(p[first - 1])) --first;
  if (first == point || int(point - first + d) > kMostDigits) return false;
  uint64_t digits = 0;
  for (size_t i = first; i < point; ++i) digits = digits * 10 + uint64_t(p[i] - '0');
  for (size_t i = point + 1; i < size; ++i) {
    if (!is_digit(p[i])) return false;
    digits = digits * 10 + uint64_t(p[i] - '0');
  }
  const bool negative = first > 0 && p[first - 1] == '-';
  for (size_t i = 0; i + (negative ? 1 : 0) < first; ++i)
    if (p[i] != ' ') return false;
  // A correctly rounded division, as every reader of the engine gives.
  const double value = decimal_quotient<false>(digits, decimals);
  *out = negative ? -value : value;
  return true;
}

}  // namespace
}  // namespace engine

using namespace engine;

void f4as_doubles(std::span<const int> fields, std::span<double> values) {
  ensure_started();
  const size_t n = std::min(fields.size(), values.size());
  for (size_t i = 0; i < n; ++i) {
    const TableSlot* t = nullptr;
    const FieldDesc* f = field_of(fields[i], &t);
    if (f && f->type == 'N') {
      const std::string_view text(reinterpret_cast<const char*>(t->record.data()) + f->offset,
                                  size_t(f->width));
      if (stored_number(text, f->decimals, &values[i])) continue;
    }
    values[i] = f4as_double(fields[i]);
  }
}

void f4as_views(std::span<const int> fields, std::span<std::string_view> views) {
  ensure_started();
  const size_t n = std::min(fields.size(), views.size());
  // Whether the record last looked at holds a NUL anywhere, which cuts a
  // text: rarely, so one look at the whole record spares one per field.
  const TableSlot* looked_at = nullptr;
  bool has_nul = false;
  for (size_t i = 0; i < n; ++i) {
    const TableSlot* t = nullptr;
    const FieldDesc* f = field_of(fields[i], &t);
    if (!f) {
      views[i] = f4as_view(fields[i]);
      continue;
    }
    const char* record = reinterpret_cast<const char*>(t->record.data());
    if (t != looked_at) {
      looked_at = t;
      has_nul = std::memchr(record, '\0', t->record.size()) != nullptr;
    }
    const std::string_view text(record + f->offset, size_t(f->width));
    views[i] = has_nul ? text.substr(0, std::min(text.size(), text.find('\0'))) : text;
  }
}
