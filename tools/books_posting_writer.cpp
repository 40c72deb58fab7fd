/*
 * Looks up the ledger's fields by name once, then uses the handles to fill the record buffer and
 * append one record per posting. Neither step names a table, so the ledger must be the selected
 * table at both, and handles that failed to resolve must not be used for appending.
 */
#include "tools/books_posting_writer.h"

#include "engine/d4.h"

bool posting_fields_resolve(posting_fields* f) {
  const struct {
    const char* name;
    int* handle;
  } wanted[] = {{"CASHREF2", &f->cashref2}, {"ACC_NO", &f->acc_no},   {"DATE", &f->date},
                {"PERIOD", &f->period},     {"DETAILS", &f->details}, {"VAT_CODE", &f->vat_code},
                {"NETRECD", &f->netrecd},   {"VATRECD", &f->vatrecd}, {"NETPAID", &f->netpaid},
                {"VATPAID", &f->vatpaid},   {"NL_NO", &f->nl_no},     {"BANK_REC", &f->bank_rec}};
  bool ok = true;
  for (const auto& w : wanted) {
    *w.handle = f4ref(w.name);
    if (*w.handle < 0) ok = false;
  }
  return ok;
}

int posting_append(const posting_fields& f, const demo_posting& p) {
  d4blank_record();
  int worst = 0;
  // Holds on to the first failure while the remaining puts still run; any failure keeps the
  // half-filled buffer from being appended.
  auto note = [&worst](int result) {
    if (result < 0 && worst == 0) worst = result;
  };
  note(f4put_text(f.cashref2, p.reference.c_str()));
  note(f4put_int(f.acc_no, p.account));
  note(f4put_text(f.date, p.date.c_str()));
  note(f4put_int(f.period, p.period));
  note(f4put_text(f.details, p.details.c_str()));
  note(f4put_int(f.vat_code, p.vat_code));
  note(f4put_double(f.netrecd, p.net_received));
  note(f4put_double(f.vatrecd, p.vat_received));
  note(f4put_double(f.netpaid, p.net_paid));
  note(f4put_double(f.vatpaid, p.vat_paid));
  note(f4put_int(f.nl_no, p.nominal));
  note(f4put_int(f.bank_rec, p.reconciled));
  if (worst < 0) return worst;
  return d4add_record();
}
