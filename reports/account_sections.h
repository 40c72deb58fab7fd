// The account sections of statements and account histories: the heading of
// a section (new page, owner's block, date line, title, the account's name
// and address, the item columns) and one item line with its running balance.
//
// Items are ledger records: the debit is NETRECD + VATRECD, the credit
// NETPAID + VATPAID, and the running balance the debit minus the credit of
// account_totals, which each heading clears. REQUIRES: inside a report run
// by run_report, after report_start; the ledger table selected.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "reports/ledger_scan.h"
#include "reports/money_columns.h"
#include "reports/taken_record.h"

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

// Where the fields of an item line stand in the ledger's records.
using ItemFields = LedgerLineFields;
// An item's amounts, and its debit and credit as they print in their
// columns (45 to 64): made ahead of the line, touching nothing shared.
struct ItemAmounts {
  static constexpr int kFrom = 45, kWidth = 20;
  MoneyColumns money;
  char columns[kWidth];
};
ItemAmounts item_amounts(const LedgerScanFields& f, const unsigned char* record);
// A ledger record read from the file as an item line, added to the totals.
void print_item_record(const ItemFields& f, const TakenRecord& record, const ItemAmounts& a);

// What the threads read of an item besides its line.
struct ItemInfo {
  int account = 0;
  bool open = false;  // not reconciled (BANK_REC 0)
  MoneyColumns money;
};
class HeldLine;
// An item's line put together up to its balance, whose room is kept; for
// the threads, touching nothing shared. `line` is given up where the item
// line is to be made by print_item_record.
ItemInfo hold_item_line(const ItemFields& f, const unsigned char* record, size_t length,
                        HeldLine& line);
template <class Info>
class ListingLines;
// Item i of the batch as an item line, added to the totals, then the page
// check: queued with its running balance, or made the other way.
void print_item(ListingLines<ItemInfo>& lines, size_t i, const ItemFields& f);
