// A transaction's line of the VAT analyses made whole ahead of its turn, by
// the threads of each_ledger_record: the record's texts from VAT code to
// reconciliation and its four amounts, laid out as write_transaction_line
// lays them out. At its turn the line is only written and its amounts added
// to the totals, so the one thread that writes the listing does little more
// than copy it out.
//
// A record whose line could come out otherwise (a NUL in one of its texts,
// texts too wide to end before the amounts) is not made ahead: at its turn
// write_transaction_line makes it as usual.
#pragma once

#include <cstddef>

#include "reports/vat_transaction_line.h"

struct PreparedVatLine {
  // Columns 0 to 78: a blank, the texts from column 1, the amounts from
  // column 40.
  static constexpr int kWidth = 79;
  MoneyColumns money;
  bool whole = false;  // false: made at its turn instead
  char text[kWidth];
};

// Touches nothing shared: for the threads.
PreparedVatLine prepare_vat_line(const VatLineFields& f, const unsigned char* record);

// Whether prepared lines may be written whole in the current report window:
// it is wide enough for them. Asked once a report, before its lines.
bool prepared_lines_fit();

// Writes the line as the next line of the report and adds its amounts to the
// totals (add_to_totals), as write_transaction_line does; `fit` is
// prepared_lines_fit(). Counts and page checks are the caller's.
void write_prepared_vat_line(const VatLineFields& f, const TakenRecord& record,
                             const PreparedVatLine& line, bool fit);
