// book_handles: every table, index and field handle of the programs,
// filled once by start-up (open_books) and read-only for the rest of the run.
// A field handle names its table as well, so it reads its own table's record
// buffer whichever table is selected; select a table before writing its
// fields or saving its record.
#pragma once

#include "data/options_record.h"

struct BookHandles {
  // Tables.
  int options_table = -1;  // OPTION2
  int ledger_table = -1;   // PLAXON3
  int names_table = -1;    // NAMES2
  // Indexes.
  int opt2 = -1;
  int plx32 = -1, plx33 = -1, plx34 = -1, plx35 = -1;
  int nam21 = -1, nam22 = -1, nam23 = -1;
  // The 24 options fields, with the report numbers, address lines and VAT
  // rates grouped as arrays.
  OptionsFieldHandles options;
  // The 12 ledger fields.
  int cashref2 = -1, acc_no = -1, date = -1, period = -1, details = -1, vat_code = -1;
  int netrecd = -1, vatrecd = -1, netpaid = -1, vatpaid = -1, nl_no = -1, bank_rec = -1;
  // The 7 names fields.
  int allnames = -1, account = -1, nominal_no = -1;
  int nadd1 = -1, nadd2 = -1, nadd3 = -1, nadd4 = -1;
};

inline BookHandles book_handles;
