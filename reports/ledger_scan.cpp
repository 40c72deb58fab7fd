#include "reports/ledger_scan.h"

#include <algorithm>

namespace {

constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
constexpr int kMostScale = 6;

}  // namespace

double ExactAmount::value(int scale) const {
  // Below 2^53 units the quotient of two exact doubles, correctly rounded.
  return double(units) / kTens[scale] + other;
}

MoneyColumns ExactMoney::value(int scale) const {
  return {columns[0].value(scale), columns[1].value(scale), columns[2].value(scale),
          columns[3].value(scale)};
}

ExactAmount ExactMoney::balance() const {
  return {columns[0].units + columns[1].units - columns[2].units - columns[3].units,
          columns[0].other + columns[1].other - columns[2].other - columns[3].other};
}

LedgerScanFields ledger_scan_fields() {
  const BookHandles& h = book_handles;
  LedgerScanFields f;
  f.acc_no = d4scan_field_of(h.acc_no);
  f.nl_no = d4scan_field_of(h.nl_no);
  f.vat_code = d4scan_field_of(h.vat_code);
  f.period = d4scan_field_of(h.period);
  f.bank_rec = d4scan_field_of(h.bank_rec);
  const int money[4] = {h.netrecd, h.vatrecd, h.netpaid, h.vatpaid};
  f.scale = 0;
  for (int c = 0; c < 4; ++c) {
    f.money[c] = d4scan_field_of(money[c]);
    f.scale = std::max(f.scale, f.money[c].decimals);
  }
  // Amounts with more decimals than this are read as doubles.
  f.scale = std::min(f.scale, kMostScale);
  return f;
}
