// The account sections of statements and account histories: the heading of
// a section (new page, owner's block, date line, title, the account's name
// and address, the item columns) and one item line with its running balance.
//
// Items are ledger records: the debit is NETRECD + VATRECD, the credit
// NETPAID + VATPAID, and the running balance the debit minus the credit of
// account_totals, which each heading clears. REQUIRES: inside a report run
// by run_report, after report_start; the ledger table selected.
#pragma once

#include <string>

#include "reports/money_columns.h"

// One ledger record as its item line prints it, held apart from the record
// buffer: the texts as stored (DATE as CCYYMMDD) and the four amounts.
struct LedgerItem {
  std::string date, account, reference, nominal, details, reconciled;
  MoneyColumns money;
};

// The start of both reports: the prologue with a window of rows 1 to 23 and
// 80 columns, both totals, group_count and previous_number cleared, then
// report_start.
void start_account_report();
// group_count tells whether a section is the first of the report (1).
void statement_heading(int account);
void history_heading(int account);
// The account's names record (NAM22): "  No " and ACCOUNT after the current
// position, then ALLNAMES and NADD1 to NADD4 on the next five lines; without
// one, the number and "Account not found" on the next line (line_count + 1).
// Selects the ledger table again.
void print_account_address(int account);
void print_item_columns();
// The current ledger record as an item line, added to the totals.
void print_item_line();
LedgerItem ledger_item();  // the current ledger record
void print_item(const LedgerItem& item);
