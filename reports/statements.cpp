// Statements: for each account of the range FROM_ACC to TO_ACC with an
// outstanding balance, its items not yet reconciled with a running balance.
// The first account of the range that has any record always gets one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/account_sections.h"
#include "reports/account_walk.h"
#include "reports/index_listing.h"
#include "reports/report_frame.h"

namespace {

// An account whose open items are more than this many is walked again
// from its first record for its statement (its items are not held), which
// leaves the ledger on its items while they print rather than past them.
constexpr size_t kHeldItems = 4096;

// What becomes of a run of an account's records in PLX33's order.
enum class Statement : uint8_t {
  none,         // its open items sum to nothing
  from_ahead,   // printed from its items held, the walk standing past them
  walked,       // printed by walking its items (the first, and the large)
};

struct Section {
  Statement statement = Statement::none;
  uint32_t after = 0;  // the record after its last, 0: past the end
};

// The walk through PLX33 over the range, with the items' lines made ahead
// by a few threads (none when `lines` is false): `visit(lines, i, start)`
// for each record of the range, `start` true at an account's first.
// Returns the record the walk stopped at, 0 at the end.
template <class Visit>
uint32_t walk_range(const ItemFields& f, bool with_lines, Visit visit) {
  const ReportSettings& s = report_state.settings;
  bool below_range = true, started = false;
  int account = 0;
  return each_indexed_line<ItemInfo>(
      walk_accounts_numbers(s.from_account),
      [&](const unsigned char* record, size_t length, HeldLine& line) {
        ItemInfo info = hold_item_line(f, record, length, line);
        if (!with_lines || !info.open) line.drop();
        return info;
      },
      [&](ListingLines<ItemInfo>& lines, size_t i) {
        const int now = lines.info(i).account;
        if (below_range && now < s.from_account) return true;
        below_range = false;
        if (now > s.to_account) return false;
        const bool start = !started || now != account;
        started = true;
        account = now;
        visit(lines, i, start);
        return true;
      },
      with_lines);
}

// The sections of the walk, each with what becomes of it.
std::vector<Section> plan_sections(const ItemFields& f) {
  std::vector<Section> sections;
  MoneyColumns sum;
  size_t open = 0;
  auto close = [&](uint32_t after) {
    Section& last = sections.back();
    last.after = after;
    if (sections.size() == 1)
      last.statement = Statement::walked;
    else if (balance_is_zero(sum.balance()))
      last.statement = Statement::none;
    else
      last.statement = open <= kHeldItems ? Statement::from_ahead : Statement::walked;
  };
  const uint32_t stopped =
      walk_range(f, false, [&](ListingLines<ItemInfo>& lines, size_t i, bool start) {
        if (start) {
          if (!sections.empty()) close(lines.number(i));
          sections.emplace_back();
          sum = MoneyColumns{};
          open = 0;
        }
        const ItemInfo& item = lines.info(i);
        if (!item.open) return;
        sum.add(item.money);
        ++open;
      });
  if (!sections.empty()) close(stopped);
  return sections;
}

void statements() {
  start_account_report();
  const ItemFields f;
  // Which accounts get a statement is known once each one's open items are
  // summed: a first walk sums them, the second prints.
  const std::vector<Section> sections = plan_sections(f);
  size_t section = 0;
  Statement now = Statement::none;
  // Where the walk through the ledger stands as each line prints: a report
  // left at a stop leaves the ledger there.
  uint32_t standing = 0;
  try {
    const uint32_t stopped =
        walk_range(f, true, [&](ListingLines<ItemInfo>& lines, size_t i, bool start) {
          const ItemInfo& item = lines.info(i);
          if (start) {
            const Section next = section < sections.size() ? sections[section] : Section{};
            ++section;
            now = next.statement;
            if (now == Statement::none) return;
            lines.flush();
            standing = now == Statement::walked ? lines.number(i) : next.after;
            count_group();
            statement_heading(item.account);
          }
          if (now == Statement::none || !item.open) return;
          if (now == Statement::walked) standing = lines.number(i);
          print_item(lines, i, f);
        });
    stand_where_walk_ended(book_handles.plx33, stopped);
  } catch (...) {
    stand_where_walk_ended(book_handles.plx33, standing);
    throw;
  }
  report_finish();
}

}  // namespace

void statements_report() { run_report(statements); }
