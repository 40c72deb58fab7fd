// VAT on the cash basis (items 4 and 5 of the extra reports menu): a sales or
// purchase ledger item counts in the period it was settled in, as recorded in
// its reconciliation field BANK_REC; a cashbook item in its own PERIOD.
//
// vat_cash_analysis_report lists the transactions so taken, by VAT code with
// subtotals and grand totals, and then every ledger item not yet settled;
// vat_cash_summary_report prints one line of totals per VAT code. Report
// bodies for run_report; both end through report_finish.
#pragma once

void vat_cash_analysis_report();
void vat_cash_summary_report();

// The cash-basis period test of the current ledger record against the
// report's FROM_PER to TO_PER, both inclusive.
bool in_cash_period();
