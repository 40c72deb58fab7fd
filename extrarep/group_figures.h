// Figures of extrarep's summaries gathered in one pass over the ledger in
// file order (scan_ledger): each part of the pass sums into groups of its
// own, exactly (exact_money.h), and the parts are then merged in key order,
// so the lines come out in the order of a walk through the key's index. The
// order of the sums makes no difference to exact sums, so nothing has to
// be added in the walk's order.
// REQUIRES: book_handles filled.
#pragma once

#include <algorithm>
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

// What one record adds to its group: the money counted in the totals, the
// amount of its period, and (an account's settled record) the reconciled
// balance.
struct RecordShare {
  ExactMoney money;
  ExactAmount period, reconciled;

  // Nothing but whole units to add: no amount was read as a double (or
  // every one so read was 0).
  bool plain() const {
    bool plain = period.other == 0 && reconciled.other == 0;
    for (const ExactAmount& c : money.columns) plain &= c.other == 0;
    return plain;
  }
};

namespace group_figures_detail {

// A group's sums within one part of the pass, in 64-bit units: a quarter
// the room of exact sums, so that a part's groups take few pages. A record's
// share is below 2^62 units (each amount is below 10^18); a sum that passes
// 2^62 is moved into the part's exact figures before the next share could
// overflow it.
struct PartSums {
  static constexpr long long kMoveAt = 1LL << 62;
  long records = 0;
  long long money[4] = {};
  long long periods[14] = {};
  long long reconciled = 0;
};

struct Part {
  GroupTable<PartSums> sums;
  std::map<long, GroupFigures> exact;  // shares that are not plain, and sums moved
};

// The sums of a group by number: 0 to 3 the money columns, 4 to 17 the
// periods, 18 the reconciled balance.
enum Slot : int { kFirstPeriodSlot = 4, kReconciledSlot = 18 };

[[gnu::noinline]] inline void move_sum(long long* sum, GroupFigures& into, int slot) {
  ExactAmount& to = slot < kFirstPeriodSlot ? into.money.columns[slot]
                    : slot < kReconciledSlot ? into.periods[size_t(slot - kFirstPeriodSlot)]
                                             : into.reconciled;
  to.units += *sum;
  *sum = 0;
}

[[gnu::always_inline]] inline void add_units(long long* sum, ExactUnits units, Part& part, long key,
                                             int slot) {
  *sum += static_cast<long long>(units);
  if (*sum >= PartSums::kMoveAt || *sum <= -PartSums::kMoveAt) move_sum(sum, part.exact[key], slot);
}

inline void add_share(GroupFigures& g, const RecordShare& s, size_t bucket) {
  g.money.add(s.money);
  g.periods[bucket].add(s.period);
  g.reconciled.add(s.reconciled);
}

inline void add_part_sums(GroupFigures& g, const PartSums& s) {
  g.records += s.records;
  for (int c = 0; c < 4; ++c) g.money.columns[c].units += s.money[c];
  for (size_t b = 0; b < g.periods.size(); ++b) g.periods[b].units += s.periods[b];
  g.reconciled.units += s.reconciled;
}

}  // namespace group_figures_detail

// Every group whose key (the record's field `key` as f4as_int reads it)
// lies from `low` to `high`, in key order; `share(record)` is what a record
// adds to its group (RecordShare), its period amount going to the bucket of
// its PERIOD. Each group counts its records.
template <class Share>
std::vector<GroupFigures> gather_groups(const LedgerScanFields& f,
                                        d4scan_field LedgerScanFields::*key, long low, long high,
                                        Share share) {
  using namespace group_figures_detail;
  std::vector<GroupFigures> out;
  if (low > high) return out;
  const auto parts = scan_ledger<Part>([&](Part& p, const unsigned char* record, long) {
    const long k = d4scan_int(f.*key, record);
    if (k < low || k > high) return;
    const RecordShare s = share(record);
    PartSums& sums = p.sums.at(k);
    ++sums.records;
    // The period is read only when there is an amount to put in its bucket.
    auto bucket = [&] { return period_bucket(d4scan_int(f.period, record)); };
    if (!s.plain()) {
      add_share(p.exact[k], s, bucket());
      return;
    }
    for (int c = 0; c < 4; ++c) add_units(&sums.money[c], s.money.columns[c].units, p, k, c);
    if (s.period.units != 0) {
      const size_t b = bucket();
      add_units(&sums.periods[b], s.period.units, p, k, kFirstPeriodSlot + int(b));
    }
    add_units(&sums.reconciled, s.reconciled.units, p, k, kReconciledSlot);
  });
  // The keys of all parts in order, then each part's sums added in place
  // (a part gives its keys in order too): the groups are made once, in the
  // vector returned.
  std::vector<long> keys;
  for (const Part& p : parts) {
    p.sums.each([&keys](long k, const PartSums&) { keys.push_back(k); });
    for (const auto& entry : p.exact) keys.push_back(entry.first);
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  out.resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) out[i].key = keys[i];
  for (const Part& p : parts) {
    size_t i = 0;
    p.sums.each([&](long k, const PartSums& sums) {
      while (out[i].key != k) ++i;
      add_part_sums(out[i], sums);
    });
    i = 0;
    for (const auto& [k, figures] : p.exact) {
      while (out[i].key != k) ++i;
      out[i].add(figures);
    }
  }
  return out;
}
