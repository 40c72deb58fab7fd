// Statements: for each account of the range FROM_ACC to TO_ACC with an
// outstanding balance, its items not yet reconciled with a running balance.
// The first account of the range that has any record always gets one.
#include <cstddef>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/account_sections.h"
#include "reports/account_walk.h"
#include "reports/report_frame.h"

namespace {

bool is_open_item() { return f4as_int(book_handles.bank_rec) == 0; }

// An account's open items up to this many are held while its balance is
// summed, and printed from there when it gets a statement; an account with
// more is walked again.
constexpr size_t kHeldItems = 4096;

struct OpenItems {
  MoneyColumns sum;
  HeldItems held;
  bool all_held = true;
};

// Sums the account's open items, holding what it can; the walk ends on the
// account's next record.
void take_open_items(int account, OpenItems& open) {
  open.sum = MoneyColumns{};
  open.held.clear();
  open.all_held = true;
  for (; walk_in_account(account); walk_step()) {
    if (!is_open_item()) continue;
    const MoneyColumns money = ledger_record_money();
    open.sum.add(money);
    if (open.held.size() < kHeldItems)
      open.held.hold_current(money);
    else
      open.all_held = false;
  }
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
  OpenItems open;
  while (walk_within(s.to_account)) {
    const int account = walk_account();
    take_open_items(account, open);
    if (balance_is_zero(open.sum.balance())) continue;
    if (open.all_held) {
      count_group();
      statement_heading(account);
      for (size_t i = 0; i < open.held.size(); ++i) {
        open.held.print(i);
        page_check();
      }
    } else {
      walk_back_to(account);
      print_statement(account);
    }
  }
  report_finish();
}

}  // namespace

void statements_report() { run_report(statements); }
