// The six edit forms for single ledger postings, handed to the browse and
// edit screen on the ledger table. Each builds its window over rows 1 to 23,
// columns 0 to 78 (double border, title, image buffer, date and time line),
// its labels and entry fields, and its notes, and returns the window.
//
// The ledger fields are bound to the ledger record buffer; the gross amounts
// and the "Calculate VAT?" flag are the program variables of vat_hooks.h.
#pragma once

int data_entry_form();
int receipts_form();
int payments_form();
int non_vat_form();
int net_vat_form();
int gross_vat_form();
