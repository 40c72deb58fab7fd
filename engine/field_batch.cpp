// Reading several fields of the current record in one call, for the walks
// that read the same few fields of every record of a large table: the handles
// are checked and the record looked at once for all of them, where reading
// them one by one checks each afresh.
//
// The values are exactly those of f4as_double and f4as_view: both read a
// field through the same reader (quick_value, engine/table_registry.h); a bad
// handle is handed to f4as_double itself, which reports it.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <span>
#include <string_view>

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
  // The same field as the reads of its value want it.
  const QuickField* quick(int handle, const TableSlot** table) {
    const FieldDesc* f = field(handle, table);
    return f ? &(*table)->quick[size_t(f - fields_)] : nullptr;
  }

 private:
  unsigned table_index_ = ~0u;  // no handle's
  const TableSlot* table_ = nullptr;
  const FieldDesc* fields_ = nullptr;
  size_t field_count_ = 0;
};

// The quotient of the digits by their power of ten as the single reads take
// it (decimal_quotient.h): by the corrected reciprocal where the processor
// has fused multiply-add, so that four amounts need no division each.
template <bool kFused>
[[gnu::always_inline]] inline void read_doubles(std::span<const int> fields, std::span<double> values) {
  const size_t n = std::min(fields.size(), values.size());
  FieldLookUp look_up;
  for (size_t i = 0; i < n; ++i) {
    const TableSlot* t = nullptr;
    const QuickField* f = look_up.quick(fields[i], &t);
    values[i] = f ? quick_value<kFused>(t->record().data(), *f) : f4as_double(fields[i]);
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
