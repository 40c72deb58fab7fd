/*
 * Copies each posting into the ledger table's record buffer and appends it, inside one append
 * group that is committed whole or abandoned at the first append that fails.
 */
#include "ledger/ledger_postings.h"

#include "engine/append_group.h"
#include "engine/d4.h"
#include "data/book_handles.h"

namespace {

// Fills the record buffer with one posting. A refused value has been
// reported; the append after it then fails.
void put_posting(const LedgerPosting& p) {
  const BookHandles& b = book_handles;
  d4blank_record();
  f4put_text(b.cashref2, p.reference.c_str());
  f4put_int(b.acc_no, p.account);
  f4put_text(b.date, p.date.c_str());
  f4put_int(b.period, p.period);
  f4put_text(b.details, p.details.c_str());
  f4put_int(b.vat_code, p.vat_code);
  f4put_double(b.netrecd, p.net_received);
  f4put_double(b.vatrecd, p.vat_received);
  f4put_double(b.netpaid, p.net_paid);
  f4put_double(b.vatpaid, p.vat_paid);
  f4put_int(b.nl_no, p.nominal);
  f4put_int(b.bank_rec, p.reconciled);
}

}  // namespace

bool append_postings(std::span<const LedgerPosting> postings) {
  d4pick_table(book_handles.ledger_table);
  d4group_begin();
  for (const LedgerPosting& p : postings) {
    put_posting(p);
    // A negative result means this record did not go in. Returning here skips the commit, and the
    // postings after it are not tried.
    if (d4add_record() < 0) {
      d4group_abandon();
      return false;
    }
  }
  // With no postings the loop is skipped and the result is still true.
  d4group_commit();
  return true;
}
