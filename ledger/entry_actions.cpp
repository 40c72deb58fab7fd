#include "ledger/entry_actions.h"

#include "data/options_record.h"
#include "engine/d4.h"
#include "ledger/abandoned_edit.h"
#include "ledger/accounts_list.h"
#include "data/book_handles.h"
#include "ledger/entry_forms.h"
#include "ledger/names_lookup.h"
#include "ledger/vat_hooks.h"
#include "toolkit/v4.h"
#include "toolkit/w4.h"

namespace {

void take_down_current() {
  w4take_down(-1);
  w4dispose(-1);
}

// Selects the ledger table. Its indexes are all open since start-up, so the
// attaches only return their handles: the order stays the one chosen last.
void select_ledger() {
  d4open_table("PLAXON3");
  i4attach("PLX33");
  i4attach("PLX34");
  i4attach("PLX35");
  i4attach("PLX32");
}

// Rates are read afresh for every gross or net entry, so a change on the
// options screen takes effect at the next one.
void select_ledger_by_reference() {
  load_vat_rates();
  d4pick_table(book_handles.ledger_table);
  i4make_current(book_handles.plx32);
}

void run_screen(v4hook hook, v4routine field_list, v4routine form) {
  v4row_hook(hook);
  v4table_screen(field_list, form);
  take_down_current();
}

void ledger_screen(v4hook hook, v4routine field_list, v4routine form) {
  take_down_current();
  select_ledger();
  run_screen(hook, field_list, form);
}

}  // namespace

void browse_accounts_data() { ledger_screen(nullptr, accounts_list, data_entry_form); }
void receipts_entry() { ledger_screen(name_display_hook, nullptr, receipts_form); }
void payments_entry() { ledger_screen(name_display_hook, nullptr, payments_form); }
void data_entry() { ledger_screen(name_display_hook, nullptr, data_entry_form); }
void non_vat_entry() { ledger_screen(name_display_hook, nullptr, non_vat_form); }

void gross_entry() {
  take_down_current();
  select_ledger_by_reference();
  gross_receivable = 0.0;
  gross_payable = 0.0;
  const AbandonWatch watch;
  run_screen(gross_vat_hook, nullptr, gross_vat_form);
}

void net_entry() {
  calculate_vat_flag = 0;
  take_down_current();
  select_ledger_by_reference();
  const AbandonWatch watch;
  run_screen(net_vat_hook, nullptr, net_vat_form);
}
