// The screen actions of the menus: each takes down and disposes of the menu,
// prepares the ledger table, sets the row hook and runs the browse and edit
// screen with its form, then disposes of the current window (the backdrop).
// The menu loop then shows the menu the chosen row names.
#pragma once

void browse_accounts_data();  // accounts_list and data_entry_form, no hook
void receipts_entry();        // receipts_form, name_display_hook
void payments_entry();        // payments_form, name_display_hook
void data_entry();            // data_entry_form, name_display_hook
void non_vat_entry();         // non_vat_form, name_display_hook
void gross_entry();           // gross_vat_form, gross_vat_hook, reference order
void net_entry();             // net_vat_form, net_vat_hook, reference order
