// Account History: every item of every account of the range FROM_ACC to
// TO_ACC, a section to each account, with a running balance.
#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/account_sections.h"
#include "reports/account_walk.h"
#include "reports/index_listing.h"
#include "reports/report_frame.h"

namespace {

void account_history() {
  start_account_report();
  const ReportSettings& s = report_state.settings;
  const ItemFields f;
  // The records of the range in PLX33's order, from where walk_accounts_from
  // stands; their lines made ahead by a few threads.
  bool below_range = true;
  const uint32_t stopped = each_indexed_line<ItemInfo>(
      walk_accounts_numbers(s.from_account),
      [&](const unsigned char* record, size_t length, HeldLine& line) {
        return hold_item_line(f, record, length, line);
      },
      [&](ListingLines<ItemInfo>& lines, size_t i) {
        const ItemInfo& item = lines.info(i);
        const int account = item.account;
        if (below_range && account < s.from_account) return true;
        below_range = false;
        if (account > s.to_account) return false;
        count_group();
        if (report_state.group_count == 1 || account != report_state.previous_number) {
          lines.flush();
          history_heading(account);
        }
        print_item(lines, i, f);
        report_state.previous_number = account;
        return true;
      });
  stand_where_walk_ended(book_handles.plx33, stopped);
  report_finish();
}

}  // namespace

void account_history_report() { run_report(account_history); }
