/*
 * Builds one transaction's report line from its raw record: texts from column 1, then four amounts
 * formatted into a 39-character buffer for columns 40 to 78. The amounts are worked out first, and
 * both line makers copy their buffer in two pieces. write_transaction_line adds the amounts to the
 * totals and writes at once, while hold_transaction_line only fills a HeldLine and hands the
 * amounts back, so its caller must add them.
 */
#include "reports/vat_transaction_line.h"

#include <cstring>

#include "reports/line_text.h"
#include "reports/report_frame.h"
#include "reports/report_text.h"
#include "toolkit/w4.h"

TransactionAmounts transaction_amounts(const LedgerScanFields& f, const unsigned char* record) {
  TransactionAmounts a;
  a.money = ledger_row(f, 0, record).money;
  // The amounts fill offsets 0-8, 9-18, 19-27 and 29-38, so offset 28 (column 68) keeps the blank
  // set here.
  std::memset(a.columns, ' ', sizeof a.columns);
  // As the amounts are placed at 40, 49, 59 and 69.
  w4format_double_on_blanks(a.money.vat_received, 9, 2, a.columns + (40 - TransactionAmounts::kFrom));
  w4format_double_on_blanks(a.money.net_received, 10, 2, a.columns + (49 - TransactionAmounts::kFrom));
  w4format_double_on_blanks(a.money.vat_paid, 9, 2, a.columns + (59 - TransactionAmounts::kFrom));
  w4format_double_on_blanks(a.money.net_paid, 10, 2, a.columns + (69 - TransactionAmounts::kFrom));
  return a;
}

void write_transaction_line(const VatLineFields& f, const TakenRecord& record,
                            const TransactionAmounts& a) {
  // One object serves every call, so calls must not overlap.
  static LineText line;
  const unsigned char* bytes = record.bytes;
  const bool nul = holds_nul(bytes, record.length);
  line.at(1, stored_text(f.ledger.vat_code, bytes, nul));
  line.after(stored_text(f.reference, bytes, nul));
  line.after(report_listing_date(stored_text(f.date, bytes, nul), ListingDate::day_month_year));
  line.after(stored_text(f.ledger.period, bytes, nul));
  line.after(stored_text(f.details, bytes, nul));
  line.after(stored_text(f.ledger.bank_rec, bytes, nul));
  // A caller that also added a.money would count the transaction twice.
  add_to_totals(a.money);
  // Two items, as the four amounts leave column 68 as it stood.
  constexpr size_t kGap = 68 - TransactionAmounts::kFrom;
  // kGap is 28: this piece covers columns 40 to 67, the next the 10 characters from offset 29.
  line.at(TransactionAmounts::kFrom, {a.columns, kGap});
  line.at(69, {a.columns + kGap + 1, sizeof a.columns - kGap - 1});
  line.write_as_next_line();
}

MoneyColumns hold_transaction_line(const VatLineFields& f, const unsigned char* record,
                                   size_t length, HeldLine& line) {
  const TransactionAmounts a = transaction_amounts(f.ledger, record);
  const bool nul = holds_nul(record, length);
  line.at(1, stored_text(f.ledger.vat_code, record, nul));
  line.after(stored_text(f.reference, record, nul));
  line.date_after(stored_text(f.date, record, nul), ListingDate::day_month_year);
  line.after(stored_text(f.ledger.period, record, nul));
  line.after(stored_text(f.details, record, nul));
  line.after(stored_text(f.ledger.bank_rec, record, nul));
  constexpr size_t kGap = 68 - TransactionAmounts::kFrom;
  line.chars_at(TransactionAmounts::kFrom, a.columns, kGap);
  line.chars_at(69, a.columns + kGap + 1, sizeof a.columns - kGap - 1);
  return a.money;
}
