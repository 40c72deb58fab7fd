// Sums over the whole ledger in one pass through its records in file order
// (d4scan), for the reports that print one line per account, nominal code or
// VAT code: each part of the pass sums into figures of its own, per group,
// and the groups are then printed in key order. The lines are those of a walk
// through the key's index, which meets the same records (deleted ones too)
// group by group.
//
// The amounts are summed without rounding: in units of the money fields'
// decimals wherever they are stored as plain numbers (as the books always
// store them), so that the order of the sums makes no difference. An amount
// stored any other way is read as f4as_double reads it and summed apart.
// REQUIRES: book_handles filled.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "reports/money_columns.h"
#include "reports/report_frame.h"

__extension__ typedef __int128 ExactUnits;  // a billion times more than any ledger holds

// One amount summed: whole units, and what was stored otherwise.
struct ExactAmount {
  ExactUnits units = 0;
  double other = 0;

  void add(const ExactAmount& more) {
    units += more.units;
    other += more.other;
  }
  // The sum as the nearest double to it (where nothing was stored
  // otherwise).
  double value(int scale) const;
};

// The ledger's four money columns summed (MoneyColumns' order: net and VAT
// received, net and VAT paid).
struct ExactMoney {
  ExactAmount columns[4];

  void add(const ExactMoney& more) {
    for (int c = 0; c < 4; ++c) columns[c].add(more.columns[c]);
  }
  MoneyColumns value(int scale) const;
  // Net received plus VAT received minus net paid minus VAT paid.
  ExactAmount balance() const;
};

// Where the ledger's fields stand in its records.
struct LedgerScanFields {
  d4scan_field acc_no, nl_no, vat_code, period, bank_rec;
  d4scan_field money[4];  // NETRECD, VATRECD, NETPAID, VATPAID
  int scale = 2;          // the money fields' decimals (the most of the four)
};
LedgerScanFields ledger_scan_fields();

// Adds a record's four amounts into `money`, and its balance (net and VAT
// received less net and VAT paid) into `*balance` when given.
[[gnu::always_inline]] inline void add_record_money(const LedgerScanFields& fields,
                                                    const unsigned char* record, ExactMoney* money,
                                                    ExactAmount* balance = nullptr) {
  long long units[4];
  bool plain = true;
  for (int c = 0; c < 4; ++c) plain &= d4scan_units(fields.money[c], record, fields.scale, &units[c]);
  if (plain) {
    for (int c = 0; c < 4; ++c) money->columns[c].units += units[c];
    if (balance) balance->units += units[0] + units[1] - units[2] - units[3];
    return;
  }
  ExactMoney one;
  for (int c = 0; c < 4; ++c) {
    if (d4scan_units(fields.money[c], record, fields.scale, &units[c]))
      one.columns[c].units = units[c];
    else
      one.columns[c].other = d4scan_double(fields.money[c], record);
  }
  money->add(one);
  if (balance) balance->add(one.balance());
}

// Figures per group in one part of a pass: groups of the usual keys (0 to
// 1023) by number, any others by key.
template <class Figures>
class GroupTable {
 public:
  Figures& at(long key) {
    if (key >= 0 && key < kDense) {
      if (size_t(key) >= dense_.size()) dense_.resize(size_t(key) + 1);
      Slot& s = dense_[size_t(key)];
      s.used = true;
      return s.figures;
    }
    return sparse_[key];
  }
  // `visit(key, figures)` for each group, in key order.
  template <class Visit>
  void each(Visit visit) const {
    auto sparse = sparse_.begin();
    for (; sparse != sparse_.end() && sparse->first < 0; ++sparse) visit(sparse->first, sparse->second);
    for (size_t k = 0; k < dense_.size(); ++k)
      if (dense_[k].used) visit(long(k), dense_[k].figures);
    for (; sparse != sparse_.end(); ++sparse) visit(sparse->first, sparse->second);
  }
  // Adds this part's groups to `into`, each by Figures::add.
  void add_to(std::map<long, Figures>* into) const {
    for (size_t k = 0; k < dense_.size(); ++k)
      if (dense_[k].used) (*into)[long(k)].add(dense_[k].figures);
    for (const auto& [key, figures] : sparse_) (*into)[key].add(figures);
  }

 private:
  static constexpr long kDense = 1024;
  struct Slot {
    bool used = false;
    Figures figures;
  };
  std::vector<Slot> dense_;
  std::map<long, Figures> sparse_;
};

// Every ledger record in file order, read by a few parts at once: `visit(
// part, record, number)` for each, with `part` its part's own Part. Returns
// the parts in record order (the first holds the lowest numbers). The
// ledger's position is left as it was.
template <class Part, class Visit>
std::vector<Part> scan_ledger(Visit visit) {
  const int table = book_handles.ledger_table;
  const int before = d4pick_table(table);
  const int parts = d4scan_parts(d4record_count());
  d4pick_table(before);
  std::vector<Part> out(static_cast<size_t>(parts));
  d4scan(table, parts, [&](int part, const d4scan_block& block) {
    Part& p = out[size_t(part)];
    for (long i = 0; i < block.count; ++i) visit(p, block.record(i), block.first + i);
  });
  return out;
}

// The ledger selected with `index` controlling, as a walk through that
// index leaves them (its position aside).
inline void select_ledger_by(int index) {
  d4pick_table(book_handles.ledger_table);
  i4make_current(index);
}

// The page checks that a walk makes after each of a group's `records`
// records. Only the first can stop, unless PAGE is below 1 and every check
// stops.
inline void page_check_per_record(long records) {
  for (long i = 0; i < records; ++i) {
    page_check();
    if (report_state.line_count <= report_state.settings.page) break;
  }
}

// The groups of all parts, in key order, each summed in part order.
template <class Figures, class Part>
std::map<long, Figures> merge_groups(const std::vector<Part>& parts,
                                     GroupTable<Figures> Part::*groups) {
  std::map<long, Figures> merged;
  for (const Part& p : parts) (p.*groups).add_to(&merged);
  return merged;
}

// A group's money and how many records it has.
struct GroupMoney {
  ExactMoney money;
  long records = 0;

  void add(const GroupMoney& more) {
    money.add(more.money);
    records += more.records;
  }
  void add_record(const LedgerScanFields& fields, const unsigned char* record,
                  ExactAmount* balance = nullptr) {
    add_record_money(fields, record, &money, balance);
    ++records;
  }
};

struct MoneyPart {
  GroupTable<GroupMoney> groups;
};

// The money of each group of records by the value of `key` (as f4as_int
// reads it), of the records `keep(record)` takes; in key order.
template <class Keep>
std::map<long, GroupMoney> money_by_key(const LedgerScanFields& fields, const d4scan_field& key,
                                        Keep keep) {
  const auto parts = scan_ledger<MoneyPart>([&](MoneyPart& p, const unsigned char* record, long) {
    if (keep(record)) p.groups.at(d4scan_int(key, record)).add_record(fields, record);
  });
  return merge_groups(parts, &MoneyPart::groups);
}

// A ledger record's fields, each as the record buffer reads it (f4as_double,
// f4as_int).
struct LedgerRow {
  MoneyColumns money;
  long account = 0, nominal = 0, vat_code = 0, period = 0, bank_rec = 0;
};

// The fields of a row besides the money, each read only when asked for.
enum LedgerRowField : unsigned {
  kRowAccount = 1, kRowNominal = 2, kRowVatCode = 4, kRowPeriod = 8, kRowBankRec = 16,
};

[[gnu::always_inline]] inline LedgerRow ledger_row(const LedgerScanFields& f, unsigned wanted,
                                                   const unsigned char* record) {
  LedgerRow row{{d4scan_double(f.money[0], record), d4scan_double(f.money[1], record),
                 d4scan_double(f.money[2], record), d4scan_double(f.money[3], record)}};
  if (wanted & kRowAccount) row.account = d4scan_int(f.acc_no, record);
  if (wanted & kRowNominal) row.nominal = d4scan_int(f.nl_no, record);
  if (wanted & kRowVatCode) row.vat_code = d4scan_int(f.vat_code, record);
  if (wanted & kRowPeriod) row.period = d4scan_int(f.period, record);
  if (wanted & kRowBankRec) row.bank_rec = d4scan_int(f.bank_rec, record);
  return row;
}

// Every ledger record in record order, for sums that must be made in that
// order (sums of doubles, which the order changes in their last bits): the
// records of each stretch of the ledger are read by a few threads at once
// into rows, and `consume(row)` then takes the rows one by one, in record
// order, on this thread; the fields of `wanted` (LedgerRowField) are read
// besides the money. At most one stretch of rows is held. The ledger's
// position is left as it was.
template <class Consume>
void scan_ledger_in_order(unsigned wanted, Consume consume) {
  const int table = book_handles.ledger_table;
  const int before = d4pick_table(table);
  const long count = d4record_count();
  d4pick_table(before);
  const LedgerScanFields fields = ledger_scan_fields();
  const int parts = d4scan_parts(count);
  constexpr long kRowsPerPart = 4096;
  std::vector<LedgerRow> rows(static_cast<size_t>(std::min(count, parts * kRowsPerPart)));
  for (long first = 1; first <= count; first += long(rows.size())) {
    const long n = std::min(long(rows.size()), count - first + 1);
    if (d4scan_range(table, first, n, parts, [&](int, const d4scan_block& block) {
          LedgerRow* out = rows.data() + (block.first - first);
          for (long i = 0; i < block.count; ++i) out[i] = ledger_row(fields, wanted, block.record(i));
        }) < 0)
      return;
    for (long i = 0; i < n; ++i) consume(rows[size_t(i)]);
  }
}
