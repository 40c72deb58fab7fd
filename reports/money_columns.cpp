/*
 * Reads the current ledger record's four amounts in one call; the handles' order must match
 * MoneyColumns' members.
 */
#include "reports/money_columns.h"

#include <array>

#include "data/book_handles.h"
#include "engine/d4.h"

MoneyColumns ledger_record_money() {
  const BookHandles& h = book_handles;
  const std::array<int, 4> fields{h.netrecd, h.vatrecd, h.netpaid, h.vatpaid};
  std::array<double, 4> v{};
  f4as_doubles(fields, v);
  return {v[0], v[1], v[2], v[3]};
}
