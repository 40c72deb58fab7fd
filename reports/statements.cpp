// Statements: for each account of the range FROM_ACC to TO_ACC with an
// outstanding balance, its items not yet reconciled with a running balance.
// The first account of the range that has any record always gets one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/account_sections.h"
#include "reports/account_walk.h"
#include "reports/index_listing.h"
#include "reports/report_frame.h"
#include "toolkit/w4.h"

namespace {

// An account's open items up to this many are held while its balance is
// summed, and printed from there when it gets a statement; an account with
// more is walked again from its first record.
constexpr size_t kHeldItems = 4096;

// The open items of an account held apart from the batches while their sum
// decides whether it gets a statement: each one's line as the threads made
// it (its balance's room blank), or where there is none, its record's
// number, for the line to be made the other way.
class HeldItems {
 public:
  void clear() {
    text_.clear();
    items_.clear();
  }
  size_t size() const { return items_.size(); }
  void hold(const ListingLines<ItemInfo>& lines, size_t i) {
    Item item{lines.info(i).money, lines.number(i), text_.size(), 0, -1};
    if (lines.has_line(i)) {
      const std::string_view line = lines.line(i);
      text_.append(line);
      item.size = line.size();
      item.room = lines.room(i);
    }
    items_.push_back(item);
  }
  // Each item as an item line, added to the totals, with the page checks.
  void print(const ItemFields& f) {
    size_t from = 0, count = 0;  // the run of lines ready: items from .. from + count
    const auto write_run = [&] {
      if (count == 0) return;
      const Item& first = items_[from];
      const Item& last = items_[from + count - 1];
      write_lines_below(text_.data() + first.at, last.at + last.size - first.at, count,
                        [&](size_t j) { return items_[from + j].size; });
      count = 0;
    };
    for (size_t k = 0; k < items_.size(); ++k) {
      const Item& item = items_[k];
      if (item.size == 0) {
        write_run();
        print_item_again(f, item.number);
      } else {
        add_to_totals(item.money);
        w4format_double_on_blanks(report_state.account_totals.balance(), 10, 2,
                                  text_.data() + item.at + 2 + size_t(item.room));
        if (count == 0) from = k;
        ++count;
        ++report_state.line_count;
      }
      if (page_break_due()) {
        write_run();
        page_check();
      }
    }
    write_run();
  }

 private:
  struct Item {
    MoneyColumns money;
    uint32_t number;
    size_t at, size;  // its line's bytes in text_ (size 0: none)
    int room;
  };
  static void print_item_again(const ItemFields& f, uint32_t number) {
    std::vector<unsigned char> bytes;
    d4scan_numbers(book_handles.ledger_table, std::span(&number, 1), 1,
                   [&](int, size_t, const d4scan_block& block) {
                     bytes.assign(block.bytes, block.bytes + block.length);
                   });
    if (bytes.empty()) return;
    const TakenRecord record{bytes.data(), bytes.size()};
    print_item_record(f, record, item_amounts(f.ledger, record.bytes));
  }

  std::string text_;
  std::vector<Item> items_;
};

// The threads' work: an open item's line, none for a reconciled one.
struct OpenItemLine {
  const ItemFields& f;
  ItemInfo operator()(const unsigned char* record, size_t length, HeldLine& line) const {
    ItemInfo info = hold_item_line(f, record, length, line);
    if (!info.open) line.drop();
    return info;
  }
};

class Statements {
 public:
  explicit Statements(const ItemFields& f) : f_(f) {}

  // The walk through PLX33 over the range, each account's statement
  // decided as the walk leaves it.
  void run() {
    const ReportSettings& s = report_state.settings;
    bool below_range = true;
    try {
      const uint32_t stopped = each_indexed_line<ItemInfo>(
          walk_accounts_numbers(s.from_account),
          OpenItemLine{f_},
          [&](ListingLines<ItemInfo>& lines, size_t i) {
            const ItemInfo item = lines.info(i);
            if (below_range && item.account < s.from_account) return true;
            below_range = false;
            if (item.account > s.to_account) return false;
            if (!started_ || item.account != account_) {
              lines.flush();
              if (started_) close_account(lines.number(i));
              open_account(lines, i, item.account);
            }
            if (!item.open) return true;
            if (printing_) {
              standing_ = lines.number(i);
              print_item(lines, i, f_);
            } else {
              sum_.add(item.money);
              if (held_.size() < kHeldItems)
                held_.hold(lines, i);
              else
                all_held_ = false;
            }
            return true;
          });
      if (started_) close_account(stopped);
      stand_where_walk_ended(book_handles.plx33, stopped);
    } catch (...) {
      // Left at a stop: the ledger where the walk stood.
      stand_where_walk_ended(book_handles.plx33, standing_);
      throw;
    }
  }

 private:
  // The first account's statement prints as its items come; a later
  // account's items are held until its balance is known.
  void open_account(const ListingLines<ItemInfo>& lines, size_t i, int account) {
    const bool first = !started_;
    started_ = true;
    account_ = account;
    printing_ = first;
    sum_ = MoneyColumns{};
    held_.clear();
    all_held_ = true;
    if (first) {
      standing_ = lines.number(i);
      count_group();
      statement_heading(account);
    }
  }

  // The statement of the account just left, if it gets one: `after` is the
  // record the walk stands on past it (0: past the end).
  void close_account(uint32_t after) {
    if (printing_ || balance_is_zero(sum_.balance())) return;
    if (all_held_) {
      standing_ = after;
      count_group();
      statement_heading(account_);
      held_.print(f_);
      return;
    }
    // Too many items to hold: the account walked again from its first record.
    const int account = account_;
    bool headed = false;
    each_indexed_line<ItemInfo>(
        i4walk_from_number(book_handles.plx33, account),
        OpenItemLine{f_},
        [&](ListingLines<ItemInfo>& lines, size_t i) {
          const ItemInfo item = lines.info(i);
          if (!headed) {
            standing_ = lines.number(i);
            count_group();
            statement_heading(account);
            headed = true;
          }
          if (item.account != account) return false;
          if (!item.open) return true;
          standing_ = lines.number(i);
          print_item(lines, i, f_);
          return true;
        });
    if (!headed) {
      standing_ = 0;
      count_group();
      statement_heading(account);
    }
  }

  const ItemFields& f_;
  bool started_ = false, printing_ = false, all_held_ = true;
  int account_ = 0;
  MoneyColumns sum_;
  HeldItems held_;
  uint32_t standing_ = 0;  // where the walk through the ledger stands
};

void statements() {
  start_account_report();
  const ItemFields f;
  Statements(f).run();
  report_finish();
}

}  // namespace

void statements_report() { run_report(statements); }
