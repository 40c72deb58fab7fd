// Reading several fields of the current record in one call, for the walks
// that read the same few fields of every record of a large table: the handles
// are checked and the record looked at once for all of them, where reading
// them one by one checks each afresh.
//
// The values are exactly those of f4as_double and f4as_view: the common
// shape of a stored number is read here, and every other text (and every
// field that is not numeric) is handed to f4as_double itself.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "engine/decimal_quotient.h"
#include "engine/table_registry.h"

namespace engine {
namespace {

constexpr unsigned kFieldsPerTable = kDbfMaxFields;

// The fields behind handles, looked up for a call: the table of one handle
// after another is mostly the same, and is looked up only when it changes.
// Before the engine has started no table is open, and every field is read
// alone, which starts it.
class FieldLookUp {
 public:
  // The field of `handle`, or nullptr (nothing reported: the caller then
  // reads the field alone, which reports it); *table gets its table.
  const FieldDesc* field(int handle, const TableSlot** table) {
    if (handle < 0) return nullptr;
    const auto t = unsigned(handle) / kFieldsPerTable;
    if (t != table_index_) {
      const auto& tables = engine_state().tables;
      table_index_ = t;
      table_ = t < tables.size() && tables[t].in_use ? &tables[t] : nullptr;
      fields_ = table_ ? table_->header.fields.data() : nullptr;
      field_count_ = table_ ? table_->header.fields.size() : 0;
    }
    const auto f = unsigned(handle) % kFieldsPerTable;
    if (f >= field_count_) return nullptr;
    *table = table_;
    return fields_ + f;
  }

 private:
  unsigned table_index_ = ~0u;  // no handle's
  const TableSlot* table_ = nullptr;
  const FieldDesc* fields_ = nullptr;
  size_t field_count_ = 0;
};

constexpr uint64_t kEachByte = 0x0101010101010101ULL;
constexpr uint64_t kBlanks = kEachByte * ' ';

// The bytes 0 to n - 1 of a word, n from 0 to 7.
constexpr uint64_t low_bytes(int n) { return (uint64_t(1) << (8 * n)) - 1; }

// Where the parts of a stored number of 8 characters lie, by its decimals
// (0 to 6): the bytes of the decimals, the point's byte and the character it
// must hold, and the bytes of the whole part before it.
struct NumberShape {
  uint64_t fraction, point, point_char, whole;
  int whole_end;  // the byte after the whole part
};
constexpr auto kShapes = [] {
  std::array<NumberShape, 7> shapes{};
  shapes[0] = {0, 0, 0, ~uint64_t(0), 8};
  for (int d = 1; d < 7; ++d) {
    const int point = 7 - d;
    shapes[size_t(d)] = {~low_bytes(point + 1), uint64_t(0xFF) << (8 * point),
                         uint64_t('.') << (8 * point), low_bytes(point), point};
  }
  return shapes;
}();

// The digits of a number as this engine stores it in an N field of
// `decimals` decimals, up to 8 wide: blanks, an optional minus, at least one
// digit, and (with decimals) the point and exactly that many digits. `word`
// holds the field's characters right-aligned, character i in byte i, blanks
// before them. False for any other text, which the caller reads in full.
//
// The eight characters are tested and their digits taken all at once, with
// no branch on the digits: the length of a number varies from record to
// record, and a branch on it is guessed wrong for most of them.
inline bool stored_digits(uint64_t word, int decimals, uint64_t* whole_number, bool* negative) {
  if (unsigned(decimals) > 6) return false;
  const NumberShape& shape = kShapes[size_t(decimals)];
  // Per byte: the digit's value, or the top bit set for any other character.
  const uint64_t values = word ^ (kEachByte * '0');
  const uint64_t others =
      (((values & (kEachByte * 0x7F)) + kEachByte * (0x80 - 10)) | values) & (kEachByte * 0x80);
  if ((others & shape.fraction) != 0 || (word & shape.point) != shape.point_char) return false;
  // The last character of the whole part that is not a digit: a blank or a
  // minus, with blanks before it and at least one digit after it.
  const uint64_t not_digits = others & shape.whole;
  if (not_digits == 0) return false;  // all digits: the rare widest numbers, read in full
  const int sign = (63 - __builtin_clzll(not_digits)) / 8;
  const uint64_t sign_char = (word >> (8 * sign)) & 0xFF;
  if (sign + 1 >= shape.whole_end || (sign_char != ' ' && sign_char != '-') ||
      ((word ^ kBlanks) & low_bytes(sign)) != 0)
    return false;
  // The digits alone, the point taken out, the first in the top place.
  uint64_t digits = values & ~low_bytes(sign + 1);
  if (decimals > 0) digits = ((digits & shape.whole) << 8) | (digits & shape.fraction);
  digits = ((digits * 10) + (digits >> 8)) & 0x00FF00FF00FF00FFULL;
  digits = ((digits * 100) + (digits >> 16)) & 0x0000FFFF0000FFFFULL;
  *whole_number = ((digits * 10000) + (digits >> 32)) & 0xFFFFFFFF;
  *negative = sign_char == '-';
  return true;
}

// The characters of a field up to 8 wide as stored_digits takes them.
inline uint64_t number_word(const uint8_t* record, const FieldDesc& f) {
  const int blanks = 8 - f.width;
  uint64_t word = kBlanks;
  if (f.offset >= blanks) {
    // The 8 bytes that end with the field: none lies before the record.
    std::memcpy(&word, record + f.offset - blanks, 8);
    return (word & ~low_bytes(blanks)) | (kBlanks & low_bytes(blanks));
  }
  std::memcpy(reinterpret_cast<uint8_t*>(&word) + blanks, record + f.offset, size_t(f.width));
  return word;
}

// The quotient of the digits by their power of ten as the single reads take
// it (decimal_quotient.h): by the corrected reciprocal where the processor
// has fused multiply-add, so that four amounts need no division each.
template <bool kFused>
[[gnu::always_inline]] inline void read_doubles(std::span<const int> fields, std::span<double> values) {
  const size_t n = std::min(fields.size(), values.size());
  FieldLookUp look_up;
  for (size_t i = 0; i < n; ++i) {
    const TableSlot* t = nullptr;
    const FieldDesc* f = look_up.field(fields[i], &t);
    uint64_t digits = 0;
    bool negative = false;
    if (std::endian::native == std::endian::little && f && f->type == 'N' && f->width >= 1 &&
        f->width <= 8 && stored_digits(number_word(t->record().data(), *f), f->decimals, &digits, &negative)) {
      const double value = decimal_quotient<kFused>(digits, f->decimals);
      values[i] = negative ? -value : value;
    } else {
      values[i] = f4as_double(fields[i]);
    }
  }
}

using DoublesReader = void (*)(std::span<const int>, std::span<double>);

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("fma")]] void doubles_fused(std::span<const int> f, std::span<double> v) {
  read_doubles<true>(f, v);
}
#else
void doubles_fused(std::span<const int> f, std::span<double> v) { read_doubles<false>(f, v); }
#endif
void doubles_divided(std::span<const int> f, std::span<double> v) { read_doubles<false>(f, v); }

// The reader for this processor, chosen at the first read.
void doubles_first(std::span<const int> f, std::span<double> v);
constinit std::atomic<DoublesReader> field_doubles{doubles_first};

void doubles_first(std::span<const int> f, std::span<double> v) {
  const DoublesReader reader = has_fused_multiply_add() ? doubles_fused : doubles_divided;
  field_doubles.store(reader, std::memory_order_relaxed);
  reader(f, v);
}

}  // namespace
}  // namespace engine

using namespace engine;

void f4as_doubles(std::span<const int> fields, std::span<double> values) {
  field_doubles.load(std::memory_order_relaxed)(fields, values);
}

void f4as_views(std::span<const int> fields, std::span<std::string_view> views) {
  const size_t n = std::min(fields.size(), views.size());
  // Whether the record last looked at holds a NUL anywhere, which cuts a
  // text: rarely, so one look at the whole record spares one per field.
  const TableSlot* looked_at = nullptr;
  bool has_nul = false;
  FieldLookUp look_up;
  for (size_t i = 0; i < n; ++i) {
    const TableSlot* t = nullptr;
    const FieldDesc* f = look_up.field(fields[i], &t);
    if (!f) {
      views[i] = f4as_view(fields[i]);
      continue;
    }
    const char* record = reinterpret_cast<const char*>(t->record().data());
    if (t != looked_at) {
      looked_at = t;
      has_nul = std::memchr(record, '\0', t->record().size()) != nullptr;
    }
    const std::string_view text(record + f->offset, size_t(f->width));
    views[i] = has_nul ? text.substr(0, std::min(text.size(), text.find('\0'))) : text;
  }
}
