#include "ledger/vat_hooks.h"

#include <string>

#include "data/options_record.h"
#include "ledger/abandoned_edit.h"
#include "engine/d4.h"
#include "data/book_handles.h"
#include "ledger/names_lookup.h"

namespace {

double record_rate() { return vat_rate_of(f4as_int(book_handles.vat_code)); }

// Stores a net and a VAT amount of one side, both or neither: when the engine
// refuses either (too large for its field) the side keeps what it held, and
// the engine refuses the save that follows, so the form is read again.
void put_side(int net_field, int vat_field, double net, double vat) {
  const std::string old_net = f4as_text(net_field);
  if (f4put_double(net_field, net) < 0) return;
  if (f4put_double(vat_field, vat) < 0) f4put_text(net_field, old_net.c_str());
}

}  // namespace

int gross_vat_hook(int window, int row) {
  // Drawn after an abandoned read: what was typed goes with the abandoned edit.
  if (edit_abandoned()) gross_receivable = gross_payable = 0.0;
  const double rate = record_rate();
  const auto split = [rate](double gross, int net_field, int vat_field) {
    put_side(net_field, vat_field, gross * 100.0 / (rate + 100.0), gross * rate / (rate + 100.0));
  };
  if (gross_receivable > 0)
    split(gross_receivable, book_handles.netrecd, book_handles.vatrecd);
  else if (gross_payable > 0)
    split(gross_payable, book_handles.netpaid, book_handles.vatpaid);
  gross_receivable = 0.0;
  gross_payable = 0.0;
  name_display_hook(window, row);
  return 0;
}

int net_vat_hook(int window, int row) {
  if (calculate_vat_flag != 0 && !edit_abandoned()) {
    const double rate = record_rate();
    const double received = f4as_double(book_handles.netrecd);
    if (received > 0) f4put_double(book_handles.vatrecd, received * rate / 100.0);
    const double paid = f4as_double(book_handles.netpaid);
    if (paid > 0) f4put_double(book_handles.vatpaid, paid * rate / 100.0);
  }
  calculate_vat_flag = 0;
  name_display_hook(window, row);
  return 0;
}
