// A transaction's line of the VAT analyses (by invoice, and by payment or
// receipt): the record's texts from VAT code to reconciliation, then its
// four amounts, put together in memory and written in one piece. The
// line is made ahead by the threads of a listing (hold_transaction_line);
// the totals are added in the walk's order.
#pragma once

#include "engine/d4.h"
#include "reports/ledger_scan.h"
#include "reports/taken_record.h"

// Where the fields of a transaction's line stand in the ledger's records.
using VatLineFields = LedgerLineFields;

// A transaction's amounts, and their columns of the line (40 to 78) as
// they print.
struct TransactionAmounts {
  static constexpr int kFrom = 40, kWidth = 39;
  MoneyColumns money;
  char columns[kWidth];
};

// Touches nothing shared: for the threads.
TransactionAmounts transaction_amounts(const LedgerScanFields& f, const unsigned char* record);

// Writes the transaction's line as the next line of the report and adds its
// amounts to the totals (add_to_totals); counts and page checks are the
// caller's.
void write_transaction_line(const VatLineFields& f, const TakenRecord& record,
                            const TransactionAmounts& a);

class HeldLine;
// The same line put together by a thread, touching nothing shared; its
// amounts returned, for the totals. `line` is given up where the line is to
// be written by write_transaction_line.
MoneyColumns hold_transaction_line(const VatLineFields& f, const unsigned char* record,
                                   size_t length, HeldLine& line);
