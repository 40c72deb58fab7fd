// Statements: for each account of the range FROM_ACC to TO_ACC with an
// outstanding balance, its items not yet reconciled with a running balance.
// The first account of the range that has any record always gets one.
#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/account_sections.h"
#include "reports/account_walk.h"
#include "reports/report_frame.h"

namespace {

bool is_open_item() { return f4as_int(book_handles.bank_rec) == 0; }

// The debit minus the credit of the account's open items; the walk ends on
// the account's next record.
double outstanding_balance(int account) {
  MoneyColumns open;
  for (; walk_in_account(account); walk_step())
    if (is_open_item()) open.add(ledger_record_money());
  return open.balance();
}

// The statement of the account the walk stands on at its first record; the
// walk ends on the account's next record.
void print_statement(int account) {
  count_group();
  statement_heading(account);
  for (; walk_in_account(account); walk_step()) {
    if (!is_open_item()) continue;
    print_item_line();
    page_check();
  }
}

void statements() {
  start_account_report();
  const ReportSettings& s = report_state.settings;
  walk_accounts_from(s.from_account);
  if (walk_within(s.to_account)) print_statement(walk_account());
  while (walk_within(s.to_account)) {
    const int account = walk_account();
    if (balance_is_zero(outstanding_balance(account))) continue;
    walk_back_to(account);
    print_statement(account);
  }
  report_finish();
}

}  // namespace

void statements_report() { run_report(statements); }
