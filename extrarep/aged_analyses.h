// The monthly aged analyses of the extra reports menu (items 1 to 3): the
// nominal balances, the outstanding account balances and the VAT summary,
// each spread over the accounting periods (extrarep/aged_periods.h).
//
// Report bodies for run_report: each shows the settings screen, prints, and
// ends back in the extra reports menu.
#pragma once

void aged_nominal_report();
void aged_account_report();
void aged_vat_report();
