// Fields of the record buffer: handles, reading values out of the stored
// characters and putting values in.
//
// A field handle is table * 128 + field number, so a handle reads and writes
// its own table's buffer whichever table is selected.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "engine/dates.h"
#include "engine/decimal_quotient.h"
#include "engine/stored_number.h"
#include "engine/table_registry.h"

namespace engine {
namespace {

constexpr int kFieldsPerTable = kDbfMaxFields;

struct FieldRef {
  TableSlot* table = nullptr;
  const FieldDesc* field = nullptr;
};

// Out of the way of the common path, which then needs no stack frame.
[[gnu::cold, gnu::noinline]] FieldRef bad_field(int handle) {
  fail(E4::field_name, "field handle " + std::to_string(handle));
  return {};
}

[[gnu::always_inline]] inline FieldRef checked_field(int handle) {
  // One look-up of the engine for the start check and the table: every put
  // and get of a field comes through here.
  EngineState& s = engine_state();
  if (!s.started) d4engine_start();
  if (handle >= 0) {
    const size_t table = size_t(handle / kFieldsPerTable);
    if (table < s.tables.size() && s.tables[table].in_use) {
      TableSlot& t = s.tables[table];
      const size_t f = size_t(handle % kFieldsPerTable);
      if (f < t.header.fields.size()) return {&t, &t.header.fields[f]};
    }
  }
  return bad_field(handle);
}

std::string_view raw(const FieldRef& r) {
  return {reinterpret_cast<const char*>(r.table->record().data()) + r.field->offset,
          size_t(r.field->width)};
}

void store(const FieldRef& r, std::string_view text) {
  // Cut or blank-pad to the width.
  uint8_t* place = r.table->changing().data() + r.field->offset;
  const size_t width = size_t(r.field->width);
  const size_t n = std::min(text.size(), width);
  if (n > 0) std::memcpy(place, text.data(), n);
  std::memset(place + n, ' ', width - n);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Parses a whole number text ("  -12.50"); false when it is not one.
bool parse_number(std::string_view text, double* out) {
  std::string_view s = trim(text);
  if (s.empty()) {
    *out = 0;
    return true;
  }
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// 10^0 .. 10^18 as whole numbers.
constexpr auto kWholeTens = [] {
  std::array<unsigned long long, 19> tens{};
  unsigned long long ten = 1;
  for (auto& t : tens) {
    t = ten;
    ten *= 10;
  }
  return tens;
}();

// Formats `units` (the value times 10^decimals, below 10^18 in size)
// right-aligned in `width` with `decimals` into `out`: digits (at least one
// before the point), the point, the sign, blanks before. False when it does
// not fit (out is then untouched).
bool format_units(long long units, int width, int decimals, std::span<uint8_t> out) {
  unsigned long long rest = units < 0 ? 0ULL - static_cast<unsigned long long>(units)
                                      : static_cast<unsigned long long>(units);
  int digits = 1;
  while (digits < 19 && rest >= kWholeTens[digits]) ++digits;
  const int shown = std::max(digits, decimals + 1);
  const int used = shown + (decimals > 0 ? 1 : 0) + (units < 0 ? 1 : 0);
  if (width < 0 || used > width || size_t(width) > out.size()) return false;
  uint8_t* p = out.data() + width;
  // The decimals, the point, then the whole part.
  for (int i = 0; i < decimals; ++i) {
    *--p = uint8_t('0' + rest % 10);
    rest /= 10;
  }
  if (decimals > 0) *--p = '.';
  do {
    *--p = uint8_t('0' + rest % 10);
    rest /= 10;
  } while (rest > 0);
  if (units < 0) *--p = '-';
  std::memset(out.data(), ' ', size_t(p - out.data()));
  return true;
}

// Formats `value` right-aligned in `width` with `decimals` into `out`,
// rounded half away from zero. A tiny relative nudge keeps values such as
// 0.175 (stored in binary as 0.17499999...) rounding the way they read.
// False when it does not fit (out is then untouched).
bool format_number(double value, int width, int decimals, std::span<uint8_t> out) {
  if (!std::isfinite(value) || decimals < 0 || decimals > 18 || width < 1 || size_t(width) > out.size())
    return false;
  const double scaled = value * kExactTens[decimals] * (1 + 1e-12);
  const double rounded = std::round(scaled);
  if (std::fabs(rounded) >= 1e18) return false;
  return format_units(static_cast<long long>(rounded), width, decimals, out);
}

// A whole number put in a field of `decimals`: the units are the value
// times a power of ten, exact in integers. False when they reach 10^18.
bool whole_units(long value, int decimals, long long* units) {
  if (decimals < 0 || decimals > 18) return false;
  long long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const long long limit = 1000000000000000000LL / scale;  // 10^18 / scale
  if (value >= limit || value <= -limit) return false;
  *units = static_cast<long long>(value) * scale;
  return true;
}

int refuse(const FieldRef& r) {
  r.table->refused = true;
  return fail(E4::field_overflow, r.field->name);
}

int put_number(const FieldRef& r, double value) {
  switch (r.field->type) {
    case 'N':
    case 'C': {
      std::span<uint8_t> place(r.table->changing().data() + r.field->offset, size_t(r.field->width));
      if (!format_number(value, r.field->width, r.field->type == 'N' ? r.field->decimals : 0, place))
        return refuse(r);
      return r4success;
    }
    case 'D':
      store(r, days_to_date(static_cast<long>(value)));
      return r4success;
    case 'L':
      store(r, value != 0 ? "T" : "F");
      return r4success;
  }
  return fail(E4::internal, r.field->name);
}

}  // namespace

[[gnu::noinline]] double text_value(const uint8_t* record, const QuickField& f) {
  // By division: the quotient is the same correctly rounded one as by the
  // corrected reciprocal.
  const std::string_view text(reinterpret_cast<const char*>(record) + (f.end - f.width), f.width);
  return field_value<false>(text, f.type, nullptr, f.decimals);
}

std::vector<QuickField> quick_fields(const std::vector<FieldDesc>& fields) {
  std::vector<QuickField> quick;
  for (const FieldDesc& d : fields) {
    QuickField q;
    q.end = uint16_t(d.offset + d.width);
    q.width = uint8_t(d.width);
    q.decimals = uint8_t(d.decimals);
    q.type = d.type;
    q.word = d.type != 'D' && d.type != 'L' && stored_number::fits_word(d.width, d.decimals) && q.end >= 8;
    if (q.word) q.layout = stored_number::word_layout(d.width, d.decimals);
    quick.push_back(q);
  }
  return quick;
}

}  // namespace engine

using namespace engine;

int f4ref(const char* name) {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  const std::string wanted = upper(name ? name : "");
  for (size_t f = 0; f < t->header.fields.size(); ++f)
    if (t->header.fields[f].name == wanted)
      return engine_state().selected * kFieldsPerTable + int(f);
  return fail(E4::field_name, wanted);
}

int f4table_of(int field) {
  FieldRef r = checked_field(field);
  return r.table ? field / kFieldsPerTable : r4error;
}

const char* f4name(int field) {
  FieldRef r = checked_field(field);
  return r.table ? r.field->name.c_str() : "";
}

char f4type(int field) {
  FieldRef r = checked_field(field);
  return r.table ? r.field->type : '\0';
}

int f4size(int field) {
  FieldRef r = checked_field(field);
  return r.table ? r.field->width : r4error;
}

int f4decimals(int field) {
  FieldRef r = checked_field(field);
  return r.table ? r.field->decimals : r4error;
}

const char* f4as_text(int field) {
  FieldRef r = checked_field(field);
  if (!r.table) return "";
  return hold_text(raw(r));
}

std::string_view f4as_view(int field) {
  FieldRef r = checked_field(field);
  if (!r.table) return {};
  const std::string_view text = raw(r);
  return text.substr(0, std::min(text.size(), text.find('\0')));
}

namespace engine {
namespace {

[[gnu::cold, gnu::noinline]] double bad_value(int handle) {
  ensure_started();
  bad_field(handle);
  return 0;
}

template <bool kFused>
[[gnu::always_inline]] inline double handle_value(int handle) {
  const unsigned h = unsigned(handle);
  const TableSlot* t = handle >= 0 ? table_in_pool(h / kFieldsPerTable) : nullptr;
  const size_t field = h % kFieldsPerTable;
  if (!t || field >= t->quick.size()) return bad_value(handle);
  return quick_value<kFused>(t->record().data(), t->quick[field]);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("fma")]] double field_value_fused(int field) { return handle_value<true>(field); }
#else
double field_value_fused(int field) { return handle_value<false>(field); }
#endif
double field_value_divided(int field) { return handle_value<false>(field); }

// The reader for this processor, chosen at the first read.
using FieldReader = double (*)(int);
double field_value_first(int field);
constinit std::atomic<FieldReader> field_reader{field_value_first};

double field_value_first(int field) {
  const FieldReader reader = has_fused_multiply_add() ? field_value_fused : field_value_divided;
  field_reader.store(reader, std::memory_order_relaxed);
  return reader(field);
}

}  // namespace
}  // namespace engine

double f4as_double(int field) { return field_reader.load(std::memory_order_relaxed)(field); }

long f4as_int(int field) {
  const double v = f4as_double(field);
  if (v >= 2147483647.0) return 2147483647L;
  if (v <= -2147483648.0) return -2147483647L - 1;
  return static_cast<long>(v);
}

int f4put_text(int field, const char* text) {
  FieldRef r = checked_field(field);
  if (!r.table) return r4error;
  if (!text) text = "";
  if (r.field->type != 'N') {
    // What lies past the width is cut: no need to measure it.
    store(r, std::string_view(text, ::strnlen(text, size_t(r.field->width))));
    return r4success;
  }
  const std::string_view s = text;
  double v = 0;
  if (!parse_number(s, &v)) return refuse(r);
  if (trim(s).empty()) {
    store(r, "");
    return r4success;
  }
  return put_number(r, v);
}

int f4put_int(int field, long value) {
  FieldRef r = checked_field(field);
  if (!r.table) return r4error;
  if (r.field->type == 'N' || r.field->type == 'C') {
    // A whole number needs no rounding: its digits are formatted exactly.
    const int decimals = r.field->type == 'N' ? r.field->decimals : 0;
    long long units = 0;
    if (r.field->width >= 1 && whole_units(value, decimals, &units)) {
      std::span<uint8_t> place(r.table->changing().data() + r.field->offset, size_t(r.field->width));
      return format_units(units, r.field->width, decimals, place) ? r4success : refuse(r);
    }
  }
  return put_number(r, double(value));
}

int f4put_double(int field, double value) {
  FieldRef r = checked_field(field);
  return r.table ? put_number(r, value) : r4error;
}
