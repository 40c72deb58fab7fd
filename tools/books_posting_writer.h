// Appends postings to the ledger table PLAXON3 through the engine, so that
// every open index of the table is kept by the append path.
//
// REQUIRES: the engine is started and PLAXON3 is open (with whatever indexes
// should be kept) when posting_fields_resolve is called; the handles stay good
// while the table stays open.
#pragma once

#include "tools/books_demo_ledger.h"

struct posting_fields {
  int cashref2 = -1, acc_no = -1, date = -1, period = -1, details = -1, vat_code = -1;
  int netrecd = -1, vatrecd = -1, netpaid = -1, vatpaid = -1, nl_no = -1, bank_rec = -1;
};

// Resolves the twelve fields of the selected table; false if any is missing.
bool posting_fields_resolve(posting_fields* fields);
// Fills the record buffer from `posting` and appends it: the engine's result.
int posting_append(const posting_fields& fields, const demo_posting& posting);
