// VAT calculation on the gross and net entry forms, and the program-wide
// entry variables those forms edit (they are not stored in any table).
//
// The hooks are row hooks of the browse and edit screen: called after a form
// has been read and before the record is saved, and whenever a record is
// drawn. The gross amounts and the "Calculate VAT?" flag are reset by every
// call, so drawing a record never changes it; nor does the draw that follows
// a read abandoned with Esc or Ctrl-Q (see abandoned_edit.h), which is when
// they are found still set. The entry actions keep an AbandonWatch while
// their screens run.
#pragma once

inline double gross_receivable = 0.0;
inline double gross_payable = 0.0;
inline int calculate_vat_flag = 0;

// Splits the positive gross amount (receivable first) into net and VAT at the
// rate of the record's VAT code, then shows the names.
int gross_vat_hook(int window, int row);
// When asked, adds VAT at the record's rate to each positive net amount, then
// shows the names.
int net_vat_hook(int window, int row);
