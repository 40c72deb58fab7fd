#include "extrarep/aged_analyses.h"

#include <map>
#include <vector>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "extrarep/aged_periods.h"
#include "reports/account_look_ups.h"
#include "reports/report_frame.h"
#include "reports/report_text.h"
#include "toolkit/g4.h"
#include "toolkit/w4.h"

namespace {

// Every report lays its lines out in the same window: wide enough for the
// printer's twelve period columns.
void aged_prologue() {
  report_prologue(1, 0, 23, 120);
  report_start_dated();
}

bool first_group() { return report_state.group_count == 1; }

void clear_net_columns(MoneyColumns& m) { m.net_received = m.net_paid = 0; }
void clear_vat_columns(MoneyColumns& m) { m.vat_received = m.vat_paid = 0; }

// What each analysis sets first: the counts, and the VAT columns of the
// report's totals.
void start_counts() {
  report_state.line_count = 1;
  report_state.previous_number = 0;
  report_state.group_count = 0;
  clear_vat_columns(report_state.report_totals);
}

// A title and its underline, at column 1 of the next two lines.
void report_title(const char* title, const char* underline) {
  report_line(1, title);
  report_line(1, underline);
  report_state.line_count += 2;
}

// The buckets, both totals and the settled items, cleared.
void clear_figures() {
  aged_state.period_buckets = {};
  aged_state.section_buckets = {};
  report_state.account_totals = {};
  report_state.report_totals = {};
  aged_state.reconciled_total = 0;
}

double net_paid_less_received(const MoneyColumns& m) { return m.net_paid - m.net_received; }

// "Press a key" at the end of a screen report, or ". " under a printed one;
// the report window then goes without a last prompt or form feed.
void end_without_finish(const char* screen_note) {
  if (report_to_screen()) {
    report_line(1, screen_note);
    report_line(1, "Press a key to continue");
    w4read_keystroke();
    report_state.line_count = 0;
  } else if (report_to_printer()) {
    report_line(w4col_now() + 1, ". ");
  }
  report_close();
}

// The highest nominal code of each section: its walk stops at the first
// record above it.
constexpr int kSectionHighestCode[] = {499, 999};

void nominal_section(int section) {
  report_title("NOMINAL LEDGER BALANCES ", "------------------------");
  aged_state.period_buckets = {};
  aged_state.section_buckets = {};
  report_state.account_totals = {};
  clear_net_columns(report_state.report_totals);
  if (section == 1) report_state.previous_number = 0;

  aged_column_headings(AgedHeadings::numbered_names);

  bool any = false;
  for (; !d4at_end(); d4step(1)) {
    const long code = f4as_int(book_handles.nl_no);
    if (code > kSectionHighestCode[section]) break;
    count_group();
    if (first_group() || (section == 1 && report_state.previous_number == 0)) {
      aged_nominal_heading();
      report_state.line_count += 1;
    } else if (code != report_state.previous_number) {
      print_balance_and_periods(net_paid_less_received(report_state.account_totals),
                                aged_state.period_buckets);
      report_state.account_totals = {};
      aged_state.period_buckets = {};
      report_state.line_count += 1;
      page_check();
      aged_nominal_heading();
    }
    const MoneyColumns money = ledger_record_money();
    add_to_totals(money);
    add_to_periods(money.net_paid - money.net_received);
    report_state.previous_number = static_cast<int>(code);
    any = true;
  }
  if (any)
    print_balance_and_periods(net_paid_less_received(report_state.account_totals),
                              aged_state.period_buckets);

  aged_state.grand_net_paid += report_state.report_totals.net_paid;
  aged_state.grand_net_received += report_state.report_totals.net_received;

  aged_closing_rule();
  report_line(1, "Net Total(s)");
  print_balance_and_periods(net_paid_less_received(report_state.report_totals),
                            aged_state.section_buckets);
  aged_closing_rule();

  clear_net_columns(report_state.report_totals);
  aged_state.period_buckets = {};
  aged_state.section_buckets = {};
}

// The debit or credit column of the VAT and net totals, width 7.
void total_at(int column, double value) { report_amount_at(column, value, 7, 0); }

// The account in hand of the outstanding accounts analysis: its line (when
// its outstanding items do not cancel out) and the reconciliation warning.
void close_account() {
  const double outstanding = report_state.account_totals.balance();
  if (balance_is_zero(outstanding)) return;
  report_state.line_count += 1;
  report_line(1, "");
  report_int_at(1, looked_up_name.number, 3);
  report_chars_at(5, looked_up_name.name.c_str(), 15);
  print_balance_and_periods(outstanding, aged_state.period_buckets);
  if (report_state.previous_number > 99 && !balance_is_zero(aged_state.reconciled_total)) {
    report_line(1, "The above account does not reconcile");
    report_state.line_count += 1;
  }
}

// One account of the outstanding accounts analysis: its open items (BANK_REC
// 0) by money column and by period, and the balance of its settled ones.
struct AccountFigures {
  long account = 0;
  MoneyColumns outstanding;
  PeriodBuckets periods{};
  double reconciled = 0;
};

// Every account from `from` to `to` that has records, in account order,
// gathered in one pass through the ledger in record order: a large ledger is
// read from start to end instead of jumping about it account by account.
// Each account's records are summed in record order, the order its run of
// PLX33 keeps them in. The ledger's order is left as PLX33.
std::vector<AccountFigures> gather_accounts(int from, int to) {
  std::map<long, AccountFigures> by_account;
  if (from <= to) {
    i4make_current(-1);
    for (d4first_record(); !d4at_end(); d4step(1)) {
      const long account = f4as_int(book_handles.acc_no);
      if (account < from || account > to) continue;
      AccountFigures& a = by_account[account];
      a.account = account;
      const MoneyColumns money = ledger_record_money();
      if (f4as_int(book_handles.bank_rec) != 0) {
        a.reconciled += money.balance();
      } else {
        a.outstanding.add(money);
        a.periods[period_bucket(f4as_int(book_handles.period))] += money.balance();
      }
      count_group();
    }
    i4make_current(book_handles.plx33);
  }
  std::vector<AccountFigures> out;
  out.reserve(by_account.size());
  for (auto& [account, figures] : by_account) out.push_back(figures);
  return out;
}

}  // namespace

void aged_nominal_report() {
  start_counts();
  aged_state.grand_net_paid = aged_state.grand_net_received = 0;

  aged_prologue();
  d4pick_table(book_handles.ledger_table);
  i4make_current(book_handles.plx34);
  d4first_record();

  for (int section = 0; section < 2; ++section) nominal_section(section);

  const MoneyColumns& totals = report_state.report_totals;
  report_line(1, "Total VAT Paid");
  total_at(22, totals.vat_paid);
  report_line(1, "Total VAT Recd");
  total_at(30, totals.vat_received);
  report_line(22, " ------- -------");
  report_state.line_count += 3;
  const double net = aged_state.grand_net_paid + totals.vat_paid - aged_state.grand_net_received -
                     totals.vat_received;
  report_line(1, "Net Total");
  total_at(net >= 0 ? 23 : 31, net);
  report_line(22, " ======= =======");

  end_without_finish("The above total should agree with the Account Summary Report");
}

void aged_account_report() {
  start_counts();

  aged_prologue();
  const ReportSettings& s = report_state.settings;
  d4pick_table(book_handles.ledger_table);
  i4make_current(book_handles.plx33);

  report_title(" OUTSTANDING ACCOUNTS ANALYSIS ", "-------------------------------");
  clear_figures();

  report_line(1, "From Account No");
  report_int_after(s.from_account, 3);
  report_state.line_count += 1;
  report_after("To Account No");
  report_int_after(s.to_account, 3);

  aged_column_headings(AgedHeadings::numbered_names);

  // The accounts of the range, in account order, as a walk through PLX33
  // from FROM_ACC would meet them; each closes the one before it.
  const std::vector<AccountFigures> accounts = gather_accounts(s.from_account, s.to_account);
  bool first = true;
  for (const AccountFigures& a : accounts) {
    if (!first) {
      close_account();
      page_check();
    }
    first = false;
    report_state.account_totals = a.outstanding;
    report_state.report_totals.add(a.outstanding);
    aged_state.period_buckets = a.periods;
    for (size_t b = 0; b < a.periods.size(); ++b) aged_state.section_buckets[b] += a.periods[b];
    aged_state.reconciled_total = a.reconciled;
    report_state.previous_number = static_cast<int>(a.account);
    look_up_account_name(a.account);
  }
  close_account();

  aged_closing_rule();
  report_line(22, " ------- -------");
  report_state.line_count += 1;
  report_line(1, "Net Total(s)");
  print_balance_and_periods(report_state.report_totals.balance(), aged_state.section_buckets);
  report_line(22, " ======= =======");
  report_finish();
}

void aged_vat_report() {
  start_counts();

  aged_prologue();
  d4pick_table(book_handles.ledger_table);
  i4make_current(book_handles.plx35);
  d4first_record();

  report_title(" MONTHLY VAT ANALYSIS ", "----------------------");
  clear_figures();

  aged_column_headings(AgedHeadings::vat_codes);

  auto vat_paid_less_received = [] {
    const MoneyColumns& m = report_state.account_totals;
    return m.vat_paid - m.vat_received;
  };
  // One blank line between the VAT code lines, though each counts as one.
  auto start_code_line = [] { g4show_data(w4row_now() + 2, 1, book_handles.vat_code); };

  bool any = false;
  for (; !d4at_end(); d4step(1)) {
    const long code = f4as_int(book_handles.vat_code);
    count_group();
    if (first_group()) {
      start_code_line();
      report_state.line_count += 1;
    } else if (code != report_state.previous_number) {
      print_balance_and_periods(vat_paid_less_received(), aged_state.period_buckets);
      report_state.account_totals = {};
      aged_state.period_buckets = {};
      report_state.line_count += 1;
      page_check();
      start_code_line();
    }
    const MoneyColumns money = ledger_record_money();
    report_state.account_totals.vat_received += money.vat_received;
    report_state.account_totals.vat_paid += money.vat_paid;
    add_to_periods(money.vat_paid - money.vat_received);
    report_state.previous_number = static_cast<int>(code);
    any = true;
  }
  if (any) print_balance_and_periods(vat_paid_less_received(), aged_state.period_buckets);

  aged_closing_rule();
  end_without_finish("Print report for full analysis");
}
