// The reports are not built yet: each action says so and returns to the
// reports menu. Replace a line here with the report when it lands.
#include "ledger/not_available.h"
#include "ledger/report_actions.h"

void statements_report() { item_not_available(); }
void account_history_report() { item_not_available(); }
void transactions_by_reference_report() { item_not_available(); }
void names_by_name_report() { item_not_available(); }
void names_by_number_report() { item_not_available(); }
