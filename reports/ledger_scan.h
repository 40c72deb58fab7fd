// Sums over the whole ledger in one pass through its records in file order
// (d4scan), for the reports that print one line per account, nominal code or
// VAT code: each part of the pass sums into figures of its own, per group,
// and the groups are then printed in key order. The lines are those of a walk
// through the key's index, which meets the same records (deleted ones too)
// group by group.
//
// The amounts are summed without rounding (exact_money.h), so that the
// order of the sums makes no difference.
// REQUIRES: book_handles filled.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "reports/exact_money.h"
#include "reports/group_table.h"
#include "reports/money_columns.h"
#include "reports/report_frame.h"

// Where the ledger's fields stand in its records.
struct LedgerScanFields {
  d4scan_field acc_no, nl_no, vat_code, period, bank_rec;
  d4scan_field money[4];  // NETRECD, VATRECD, NETPAID, VATPAID
  int scale = 2;          // the money fields' decimals (the most of the four)
};
LedgerScanFields ledger_scan_fields();

// The fields a listing's line shows, for the lines of records read straight
// from the file (account items and VAT transactions alike).
struct LedgerLineFields {
  LedgerScanFields ledger = ledger_scan_fields();
  d4scan_field date = d4scan_field_of(book_handles.date);
  d4scan_field reference = d4scan_field_of(book_handles.cashref2);
  d4scan_field details = d4scan_field_of(book_handles.details);
};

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
