// The profit and loss account and balance sheet (item 6 of the extra reports
// menu), built from one pass over every record of the ledger table: each
// record's nominal side goes to the band of its NL_NO (extrarep/nominal_chart.h)
// and its account side to the bank, debtors or creditors by ACC_NO. Records of
// every PERIOD count.
//
// A report body for run_report. It makes no page breaks: on the screen it
// stops after each block ("Press a Key"), on the printer one form feed parts
// the balance sheet from the profit and loss account and one follows them.
#pragma once

void profit_loss_report();
