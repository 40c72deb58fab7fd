/*
 * Finds where the ledger's fields stand in a record and picks one scale for all four money
 * columns.
 */
#include "reports/ledger_scan.h"

#include <algorithm>

LedgerScanFields ledger_scan_fields() {
  const BookHandles& h = book_handles;
  LedgerScanFields f;
  f.acc_no = d4scan_field_of(h.acc_no);
  f.nl_no = d4scan_field_of(h.nl_no);
  f.vat_code = d4scan_field_of(h.vat_code);
  f.period = d4scan_field_of(h.period);
  f.bank_rec = d4scan_field_of(h.bank_rec);
  // ExactMoney::balance relies on this order: it subtracts columns 2 and 3.
  const int money[4] = {h.netrecd, h.vatrecd, h.netpaid, h.vatpaid};
  f.scale = 0;
  for (int c = 0; c < 4; ++c) {
    f.money[c] = d4scan_field_of(money[c]);
    // Decimals of 2, 2, 3 and 2 give scale 3.
    f.scale = std::max(f.scale, f.money[c].decimals);
  }
  // Amounts with more decimals than this are read as doubles.
  f.scale = std::min(f.scale, kMostExactScale);
  return f;
}
