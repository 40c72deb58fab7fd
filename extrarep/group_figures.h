// Figures of extrarep's summaries gathered in one pass over the ledger in
// file order (scan_ledger): each part of the pass sums into groups of its
// own, exactly (exact_money.h), and the parts are then merged in key order,
// so the lines come out in the order of a walk through the key's index. The
// order of the sums makes no difference to exact sums, so nothing has to
// be added in the walk's order.
// REQUIRES: book_handles filled.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "engine/d4.h"
#include "extrarep/aged_periods.h"
#include "reports/exact_money.h"
#include "reports/group_table.h"
#include "reports/ledger_scan.h"

inline ExactAmount operator+(ExactAmount a, const ExactAmount& b) {
  a.add(b);
  return a;
}
inline ExactAmount operator-(const ExactAmount& a, const ExactAmount& b) {
  return {a.units - b.units, a.other - b.other};
}

// The ledger's money columns of ExactMoney, by MoneyColumns' order.
enum MoneyColumn : int { kNetReceived = 0, kVatReceived = 1, kNetPaid = 2, kVatPaid = 3 };

// The money columns a report reads: bit c for column c (MoneyColumn).
constexpr unsigned kAllColumns = 0xF;
constexpr unsigned kVatColumns = 1u << kVatReceived | 1u << kVatPaid;

// A record's amounts of `Columns`, each exact where it is stored as a plain
// number and as f4as_double reads it otherwise; the other columns are 0.
template <unsigned Columns = kAllColumns>
[[gnu::always_inline]] inline ExactMoney record_money(const LedgerScanFields& f,
                                                      const unsigned char* record) {
  ExactMoney one;
  for (int c = 0; c < 4; ++c) {
    if ((Columns >> c & 1) == 0) continue;
    long long units;
    if (d4scan_units(f.money[c], record, f.scale, &units))
      one.columns[c].units = units;
    else
      one.columns[c].other = d4scan_double(f.money[c], record);
  }
  return one;
}

// One group of an aged analysis (a nominal code, an account, a VAT code):
// the money of its records counted in the totals, their amounts by period,
// the balance of an account's settled records, and how many records it has.
struct GroupFigures {
  long key = 0;
  long records = 0;
  ExactMoney money;
  PeriodBuckets periods{};
  ExactAmount reconciled;

  void add(const GroupFigures& more) {
    records += more.records;
    money.add(more.money);
    add_buckets(&periods, more.periods);
    reconciled.add(more.reconciled);
  }
};

struct GroupFiguresPart {
  GroupTable<GroupFigures> groups;
};

// Every group whose key (the record's field `key` as f4as_int reads it)
// lies from `low` to `high`, in key order; `add(group, record, bucket)`
// adds a record to its group, `bucket` being that of its PERIOD. Each
// group counts its records.
template <class Add>
std::vector<GroupFigures> gather_groups(const LedgerScanFields& f,
                                        d4scan_field LedgerScanFields::*key, long low, long high,
                                        Add add) {
  std::vector<GroupFigures> out;
  if (low > high) return out;
  const auto parts =
      scan_ledger<GroupFiguresPart>([&](GroupFiguresPart& p, const unsigned char* record, long) {
        const long k = d4scan_int(f.*key, record);
        if (k < low || k > high) return;
        const size_t bucket = period_bucket(d4scan_int(f.period, record));
        GroupFigures& g = p.groups.at(k);
        ++g.records;
        add(g, record, bucket);
      });
  const std::map<long, GroupFigures> merged = merge_groups(parts, &GroupFiguresPart::groups);
  out.reserve(merged.size());
  for (const auto& [k, figures] : merged) {
    out.push_back(figures);
    out.back().key = k;
  }
  return out;
}
