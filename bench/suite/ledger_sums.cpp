/*
 * Totals the postings of PLAXON3 into one flat vector by three routes: an index walk, a
 * record-order walk and a block scan in parts. The two walks share one loop over the engine's
 * current record, while the scan reads record bytes, sums each part into storage of its own and
 * merges the parts afterwards. The routes place a record by the same slot rule and start from the
 * same zeroed shape, so sums_differ can compare them slot by slot. A table that cannot be opened
 * gives zero sums, not an error.
 */
#include "bench/suite/ledger_sums.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/d4.h"

namespace suite {
namespace {

// Field references, looked up by name once a pass so that the loop over records does not repeat
// the look-up. resolve() is called after PLAXON3 has been opened.
struct Fields {
  int account, nominal, vat, period, net_received, vat_received, net_paid, vat_paid;
};

Fields resolve() {
  return {f4ref("ACC_NO"), f4ref("NL_NO"), f4ref("VAT_CODE"), f4ref("PERIOD"),
          f4ref("NETRECD"), f4ref("VATRECD"), f4ref("NETPAID"), f4ref("VATPAID")};
}

// A number outside the vector joins slot 0, so its amount is still counted and no index runs past
// the end: with 1000 slots, 1000 and -1 both give 0.
size_t slot(long n, size_t size) { return n >= 0 && size_t(n) < size ? size_t(n) : 0; }

// Adds the current record into `sums`.
void add_record(SumKind kind, const Fields& f, Sums& sums) {
  switch (kind) {
    case SumKind::account:
      sums[slot(f4as_int(f.account), sums.size())] += f4as_double(f.net_received) + f4as_double(f.vat_received) -
                                                      f4as_double(f.net_paid) - f4as_double(f.vat_paid);
      break;
    case SumKind::nominal:
      sums[slot(f4as_int(f.nominal), sums.size())] += f4as_double(f.net_received) - f4as_double(f.net_paid);
      break;
    case SumKind::vat_period: {
      // Slots go in fours, so the group is checked against size / 4 before it is scaled: code 2,
      // period 5 is group 205, slots 820 to 823.
      const size_t at = slot(f4as_int(f.vat) * 100 + f4as_int(f.period), sums.size() / 4) * 4;
      sums[at] += f4as_double(f.net_received);
      sums[at + 1] += f4as_double(f.vat_received);
      sums[at + 2] += f4as_double(f.net_paid);
      sums[at + 3] += f4as_double(f.vat_paid);
      break;
    }
  }
}

// `index` is a switch, not a position: 0 or more attaches the index that sum_index names, a
// negative value leaves the table in record order.
Sums walk(SumKind kind, int index) {
  Sums sums = empty_sums(kind);
  if (d4open_table("PLAXON3") < 0) return sums;
  if (index >= 0 && i4attach(sum_index(kind)) < 0) {
    d4close_table();
    return sums;
  }
  const Fields f = resolve();
  for (int r = d4first_record(); r == r4success && !d4at_end(); r = d4step(1)) {
    if (!d4is_deleted()) add_record(kind, f, sums);
  }
  d4close_table();
  return sums;
}

// The scan's sums: whole hundredths where the amounts are plain numbers of
// two decimals at most, the rest as doubles.
__extension__ typedef __int128 Units;

// `scale` is the largest number of decimals among the four amounts, so that they share one unit:
// with 0 and 2 decimals, both are counted in hundredths.
struct ScanFields {
  d4scan_field account, nominal, vat, period, amounts[4];
  int scale = 0;
};

ScanFields scan_fields(const Fields& f) {
  ScanFields s{d4scan_field_of(f.account), d4scan_field_of(f.nominal), d4scan_field_of(f.vat),
               d4scan_field_of(f.period), {}, 0};
  const int amounts[4] = {f.net_received, f.vat_received, f.net_paid, f.vat_paid};
  for (int i = 0; i < 4; ++i) {
    s.amounts[i] = d4scan_field_of(amounts[i]);
    s.scale = std::max(s.scale, s.amounts[i].decimals);
  }
  return s;
}

// The running sums of one part. Each part has its own, so parts that run at once do not write to
// the same slots.
struct ScanPart {
  std::vector<Units> units;
  Sums other;
};

// Adds amount `i` of `record`, times `sign`, into slot `at`.
void add_amount(const ScanFields& f, int i, const unsigned char* record, int sign, size_t at, ScanPart& p) {
  long long units = 0;
  // An amount goes into exactly one of the two totals: units when it converts, the double
  // otherwise. The merge adds both.
  if (d4scan_units(f.amounts[i], record, f.scale, &units))
    p.units[at] += sign * units;
  else
    p.other[at] += sign * d4scan_double(f.amounts[i], record);
}

void scan_record(SumKind kind, const ScanFields& f, const unsigned char* record, ScanPart& p) {
  const size_t size = p.other.size();
  switch (kind) {
    case SumKind::account: {
      const size_t at = slot(d4scan_int(f.account, record), size);
      for (int i = 0; i < 4; ++i) add_amount(f, i, record, i < 2 ? 1 : -1, at, p);
      break;
    }
    case SumKind::nominal: {
      const size_t at = slot(d4scan_int(f.nominal, record), size);
      add_amount(f, 0, record, 1, at, p);
      add_amount(f, 2, record, -1, at, p);
      break;
    }
    case SumKind::vat_period: {
      const size_t at = slot(d4scan_int(f.vat, record) * 100 + d4scan_int(f.period, record), size / 4) * 4;
      for (int i = 0; i < 4; ++i) add_amount(f, i, record, 1, at + size_t(i), p);
      break;
    }
  }
}

}  // namespace

Sums engine_sums_by_scan(SumKind kind) {
  Sums sums = empty_sums(kind);
  const int table = d4open_table("PLAXON3");
  if (table < 0) return sums;
  const ScanFields f = scan_fields(resolve());
  const int parts = d4scan_parts(d4record_count());
  std::vector<ScanPart> per(size_t(parts), ScanPart{std::vector<Units>(sums.size()), Sums(sums.size())});
  d4scan(table, parts, [&](int part, const d4scan_block& block) {
    ScanPart& p = per[size_t(part)];
    for (long i = 0; i < block.count; ++i) {
      const unsigned char* record = block.record(i);
      if (!d4scan_block::is_deleted(record)) scan_record(kind, f, record, p);
    }
  });
  // The units are divided once, after the whole sum: three amounts of 0.10 make 30 units and then
  // 0.30, without the rounding that repeated double additions gather.
  const double scale = std::pow(10.0, f.scale);
  for (size_t at = 0; at < sums.size(); ++at) {
    Units units = 0;
    double other = 0;
    for (const ScanPart& p : per) {
      units += p.units[at];
      other += p.other[at];
    }
    sums[at] = double(units) / scale + other;
  }
  d4close_table();
  return sums;
}

const char* sum_name(SumKind kind) {
  switch (kind) {
    case SumKind::account: return "balance per account";
    case SumKind::nominal: return "net per nominal code";
    case SumKind::vat_period: return "per VAT code and period";
  }
  return "";
}

const char* sum_index(SumKind kind) {
  switch (kind) {
    case SumKind::account: return "PLX33";
    case SumKind::nominal: return "PLX34";
    case SumKind::vat_period: return "PLX35";
  }
  return "";
}

// VAT codes 0-9 by periods 0-99 by four amounts make 4000 slots; the other kinds have one slot for
// each number 0-999.
Sums empty_sums(SumKind kind) { return Sums(kind == SumKind::vat_period ? 10 * 100 * 4 : 1000, 0.0); }

Sums engine_sums_by_index(SumKind kind) { return walk(kind, 0); }
Sums engine_sums_in_record_order(SumKind kind) { return walk(kind, -1); }

std::string sums_differ(const Sums& a, const Sums& b) {
  if (a.size() != b.size()) return "different shapes";
  for (size_t i = 0; i < a.size(); ++i) {
    // Half a penny is the limit, since sums of doubles made in different orders differ in their
    // last digits.
    if (std::fabs(a[i] - b[i]) >= 0.005) {
      char text[128];
      std::snprintf(text, sizeof text, "slot %zu: %.2f against %.2f", i, a[i], b[i]);
      return text;
    }
  }
  return "";
}

}  // namespace suite
