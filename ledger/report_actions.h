// The reports menu's actions. Each report shows the report settings screen,
// produces its report on the screen or the printer, and returns through the
// report frame; the menu loop then shows the reports menu again.
#pragma once

void statements_report();
void account_history_report();
void account_balances_report();
void nominal_analysis_report();
void nominal_summary_report();
void transactions_by_reference_report();
void vat_analysis_report();
void vat_summary_report();
void names_by_name_report();
void names_by_number_report();
void trial_balance_report();
void selected_balances_report();
