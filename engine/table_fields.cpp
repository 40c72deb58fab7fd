// Fields of the record buffer: handles, reading values out of the stored
// characters and putting values in.
//
// A field handle is table * 128 + field number, so a handle reads and writes
// its own table's buffer whichever table is selected.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "engine/dates.h"
#include "engine/decimal_quotient.h"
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

// The common shape of stored numbers, "  -123.45": blanks, a minus, digits,
// a point and digits, blanks. With at most 15 digits the value is the digits
// as a whole number divided by a power of ten, both exact, so the correctly
// rounded quotient is the nearest double, as from_chars gives.
// False for any other text (the caller then parses it in full).
template <bool kFused>
[[gnu::always_inline]] inline bool plain_number(std::string_view text, double* out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && *p == ' ') ++p;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int count = 0, point = -1;  // point: digits before the point
  for (; p < end; ++p) {
    const unsigned d = unsigned(*p) - unsigned('0');
    if (d < 10) {
      digits = digits * 10 + d;  // may wrap past 19 digits: refused below
      ++count;
    } else if (*p == '.' && point < 0) {
      point = count;
    } else {
      break;
    }
  }
  while (p < end && *p == ' ') ++p;
  if (p != end || count == 0 || count > 15) return false;
  const double value = decimal_quotient<kFused>(digits, point < 0 ? 0 : count - point);
  *out = negative ? -value : value;
  return true;
}

// A number of at most eight characters in the form the engine writes,
// "  -12.50" (blanks, a minus, at least one digit, the point where the
// field's decimals put it, the decimals), read as one eight-byte word
// instead of character by character: the same value as plain_number gives.
// The eight bytes ending at the field's end lie in the record (`word`).
// False for any other text (the caller then reads it in full).
template <bool kFused>
[[gnu::always_inline]] inline bool short_number(const uint8_t* record, const QuickField& f, double* out) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  uint64_t x;
  std::memcpy(&x, record + f.end - 8, 8);
  if constexpr (std::endian::native != std::endian::little) x = __builtin_bswap64(x);
  // Byte i of x is character i of the eight; those before the field count
  // as blanks.
  x = (x & ~f.outside) | (0x20 * kOnes & f.outside);
  const uint64_t y = x ^ (0x30 * kOnes);  // a digit is now its value, 0-9
  // The top bit of each byte that is not a digit.
  uint64_t others = (((y & (0x7F * kOnes)) + 0x76 * kOnes) | y) & (0x80 * kOnes);
  const uint64_t whole = f.whole;
  uint64_t digits = y;
  if (f.decimals > 0) {
    const uint64_t upto = (whole << 8) | 0xFF;  // the whole part and the point
    const uint64_t point = upto ^ whole;
    if ((x & point) != ('.' * kOnes & point)) return false;
    others &= ~point;
    // The point taken out: the whole part moves up into its place.
    digits = ((y & whole) << 8) | (y & ~upto);
  }
  // What is not a digit must be the leading run, blanks with a minus last,
  // and leave at least one digit before the point.
  const uint64_t lead = (others >> 7) * 0xFF;
  if ((lead & (lead + 1)) != 0 || (lead & (whole ^ (whole >> 8))) != 0) return false;
  const uint64_t blanks = 0x20 * kOnes & lead;
  const uint64_t shown = x & lead;
  bool negative = false;
  if (shown != blanks) {
    // The last byte of the run, its top byte, must be the minus.
    const uint64_t last = lead ^ (lead >> 8);
    if (shown != (blanks ^ (uint64_t('-' ^ ' ') * kOnes & last))) return false;
    negative = true;
  }
  digits &= f.decimals > 0 ? ~(lead << 8) : ~lead;
  // Eight digits, the first the most significant, as one number: pairs,
  // then fours, then the eight.
  digits = (digits * 10 + (digits >> 8)) & (0x00FF00FF00FF00FFULL);
  digits = (digits * 100 + (digits >> 16)) & (0x0000FFFF0000FFFFULL);
  digits = (digits * 10000 + (digits >> 32)) & 0xFFFFFFFFULL;
  const double value = decimal_quotient<kFused>(digits, f.decimals);
  *out = negative ? -value : value;
  return true;
}

// The stored value of a numeric field: blanks and unreadable digits read 0.
template <bool kFused>
[[gnu::always_inline]] inline double number_of(std::string_view text) {
  double v = 0;
  if (plain_number<kFused>(text, &v)) return v;
  std::string_view s = trim(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  (void)end;
  return ec == std::errc() && std::isfinite(v) ? v : 0;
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

std::vector<QuickField> quick_fields(const std::vector<FieldDesc>& fields) {
  std::vector<QuickField> quick;
  for (const FieldDesc& d : fields) {
    QuickField q;
    q.end = uint16_t(d.offset + d.width);
    q.width = uint8_t(d.width);
    q.decimals = uint8_t(d.decimals);
    q.type = d.type;
    q.word = d.type != 'D' && d.type != 'L' && d.width <= 8 && d.decimals < d.width && q.end >= 8;
    if (q.word) {
      const int before = 8 - d.width, point = 8 - d.decimals - (d.decimals > 0);
      q.outside = before > 0 ? (uint64_t(1) << (8 * before)) - 1 : 0;
      q.whole = point < 8 ? (uint64_t(1) << (8 * point)) - 1 : ~uint64_t(0);
    }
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
[[gnu::always_inline]] inline double field_value(int handle) {
  const unsigned h = unsigned(handle);
  const TableSlot* t = handle >= 0 ? table_in_pool(h / kFieldsPerTable) : nullptr;
  const size_t field = h % kFieldsPerTable;
  if (!t || field >= t->quick.size()) return bad_value(handle);
  const QuickField& f = t->quick[field];
  const uint8_t* record = t->record().data();
  double v;
  if (f.word && short_number<kFused>(record, f, &v)) return v;
  const std::string_view text(reinterpret_cast<const char*>(record) + (f.end - f.width), f.width);
  switch (f.type) {
    case 'D': return double(date_to_days(text));
    case 'L': return text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y' ? 1 : 0;
    default: return number_of<kFused>(text);
  }
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("fma")]] double field_value_fused(int field) { return field_value<true>(field); }
#else
double field_value_fused(int field) { return field_value<false>(field); }
#endif
double field_value_divided(int field) { return field_value<false>(field); }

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
