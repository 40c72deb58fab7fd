// Account History: every item of every account of the range FROM_ACC to
// TO_ACC, a section to each account, with a running balance.
#include "ledger/report_actions.h"
#include "reports/account_sections.h"
#include "reports/account_walk.h"
#include "reports/report_frame.h"

namespace {

void account_history() {
  start_account_report();
  const ReportSettings& s = report_state.settings;
  for (walk_accounts_from(s.from_account); !walk_done(); walk_step()) {
    const int account = walk_account();
    if (account > s.to_account) break;
    count_group();
    if (report_state.group_count == 1 || account != report_state.previous_number)
      history_heading(account);
    print_item_line();
    page_check();
    report_state.previous_number = account;
  }
  report_finish();
}

}  // namespace

void account_history_report() { run_report(account_history); }
