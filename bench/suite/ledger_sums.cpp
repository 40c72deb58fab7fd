#include "bench/suite/ledger_sums.h"

#include <cmath>
#include <cstdio>

#include "engine/d4.h"

namespace suite {
namespace {

struct Fields {
  int account, nominal, vat, period, net_received, vat_received, net_paid, vat_paid;
};

Fields resolve() {
  return {f4ref("ACC_NO"), f4ref("NL_NO"), f4ref("VAT_CODE"), f4ref("PERIOD"),
          f4ref("NETRECD"), f4ref("VATRECD"), f4ref("NETPAID"), f4ref("VATPAID")};
}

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
      const size_t at = slot(f4as_int(f.vat) * 100 + f4as_int(f.period), sums.size() / 4) * 4;
      sums[at] += f4as_double(f.net_received);
      sums[at + 1] += f4as_double(f.vat_received);
      sums[at + 2] += f4as_double(f.net_paid);
      sums[at + 3] += f4as_double(f.vat_paid);
      break;
    }
  }
}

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

}  // namespace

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

Sums empty_sums(SumKind kind) { return Sums(kind == SumKind::vat_period ? 10 * 100 * 4 : 1000, 0.0); }

Sums engine_sums_by_index(SumKind kind) { return walk(kind, 0); }
Sums engine_sums_in_record_order(SumKind kind) { return walk(kind, -1); }

std::string sums_differ(const Sums& a, const Sums& b) {
  if (a.size() != b.size()) return "different shapes";
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::fabs(a[i] - b[i]) >= 0.005) {
      char text[128];
      std::snprintf(text, sizeof text, "slot %zu: %.2f against %.2f", i, a[i], b[i]);
      return text;
    }
  }
  return "";
}

}  // namespace suite
