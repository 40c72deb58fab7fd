// The transactions of the VAT analyses (by invoice, and by payment or
// receipt), in PLX35's order: a walk through the index a batch at a time,
// each record's line made ahead by the listing's threads, the lines written
// here in order with their totals.
// REQUIRES: inside a report run by run_report; the ledger selected by PLX35.
#pragma once

#include "engine/d4.h"
#include "reports/index_listing.h"
#include "reports/taken_record.h"
#include "reports/vat_transaction_line.h"

// What the threads read of a record besides its line.
struct VatWalkLine {
  MoneyColumns money;
  int code = 0;  // VAT_CODE as f4as_int reads it
  bool wanted = false;
};

// The records `wanted(record)` takes (it runs on the threads, so must touch
// nothing shared), a code's records in record order as the index holds
// equal keys: `before_each(code, lines)` before each line, which flushes
// `lines` before it prints anything itself; then the line, written and
// added to the totals, counted, and the page check.
template <class Wanted, class BeforeEach>
void vat_transaction_lines(const VatLineFields& f, Wanted wanted, BeforeEach before_each) {
  each_indexed_line<VatWalkLine>(
      i4walk_first(book_handles.plx35),
      [&](const unsigned char* record, size_t length, HeldLine& line) {
        VatWalkLine taken;
        taken.wanted = wanted(record);
        if (!taken.wanted) return taken;
        taken.code = static_cast<int>(d4scan_int(f.ledger.vat_code, record));
        taken.money = hold_transaction_line(f, record, length, line);
        return taken;
      },
      [&](ListingLines<VatWalkLine>& lines, size_t i) {
        const VatWalkLine taken = lines.info(i);
        if (!taken.wanted) return true;
        before_each(taken.code, lines);
        if (lines.has_line(i)) {
          add_to_totals(taken.money);
          lines.queue(i);
        } else {
          lines.flush();
          const TakenRecord record = lines.record(i);
          write_transaction_line(f, record, transaction_amounts(f.ledger, record.bytes));
        }
        ++report_state.line_count;
        lines.check_page();
        return true;
      });
}
