#include "reports/money_columns.h"

#include "data/book_handles.h"
#include "engine/d4.h"

MoneyColumns ledger_record_money() {
  const BookHandles& h = book_handles;
  return {f4as_double(h.netrecd), f4as_double(h.vatrecd), f4as_double(h.netpaid),
          f4as_double(h.vatpaid)};
}
