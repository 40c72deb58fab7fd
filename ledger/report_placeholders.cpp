// The reports are not built yet: each action says so and returns to the
// reports menu. Replace a line here with the report when it lands.
#include "ledger/not_available.h"
#include "ledger/report_actions.h"

void account_balances_report() { item_not_available(); }
void nominal_analysis_report() { item_not_available(); }
void nominal_summary_report() { item_not_available(); }
void vat_analysis_report() { item_not_available(); }
void vat_summary_report() { item_not_available(); }
void trial_balance_report() { item_not_available(); }
void selected_balances_report() { item_not_available(); }
