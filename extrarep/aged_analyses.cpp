#include "extrarep/aged_analyses.h"

#include <climits>
#include <vector>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "extrarep/aged_periods.h"
#include "reports/ledger_scan.h"
#include "reports/name_look_ups.h"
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

// One group of an analysis (a nominal code, an account, a VAT code): the
// money of its records counted in the totals, their amounts by period, the
// balance of an account's settled records, and how many records it has.
struct GroupFigures {
  long key = 0;
  long records = 0;
  MoneyColumns money;
  PeriodBuckets periods{};
  double reconciled = 0;
};

// How a record adds to its group.
using AddRecord = void (*)(GroupFigures& group, const LedgerRow& record, size_t bucket);

// Every group whose key (the record's `key`, with the row's fields
// `wanted` besides the period) lies from `low` to `high`, in
// key order, gathered in one pass through the ledger in record order: a
// large ledger is read once from start to end instead of jumping about it
// group by group, as a walk through the key's index would. Each group's
// records are summed in record order, the order in which its run of equal
// keys stands in the index. The ledger is left in `order`.
std::vector<GroupFigures> gather_groups(long LedgerRow::*key, unsigned wanted, long low, long high,
                                        AddRecord add, int order) {
  GroupTable<GroupFigures> by_key;
  if (low <= high) {
    scan_ledger_in_order(wanted | kRowPeriod, [&](const LedgerRow& record) {
      const long k = record.*key;
      if (k < low || k > high) return;
      GroupFigures& g = by_key.at(k);
      g.key = k;
      ++g.records;
      add(g, record, period_bucket(record.period));
    });
  }
  i4make_current(order);
  std::vector<GroupFigures> out;
  by_key.each([&out](long, const GroupFigures& figures) { out.push_back(figures); });
  return out;
}

// group_count as a walk that took the group's records would leave it.
void count_records(long records) {
  for (long i = 0; i < records && report_state.group_count < 5; ++i) count_group();
}

// The group in hand takes its figures: into the current group's totals and
// buckets and into the report's.
void take_group(const GroupFigures& g, bool into_report_totals) {
  report_state.account_totals.add(g.money);
  if (into_report_totals) report_state.report_totals.add(g.money);
  add_to_periods(g.periods);
  report_state.previous_number = static_cast<int>(g.key);
}

// The highest nominal code of each section: its walk stops at the first
// record above it.
constexpr int kSectionHighestCode[] = {499, 999};

// The codes of a section, each closing the one before it as a walk through
// PLX34 closes it.
void nominal_section(int section, const std::vector<GroupFigures>& codes) {
  report_title("NOMINAL LEDGER BALANCES ", "------------------------");
  aged_state.period_buckets = {};
  aged_state.section_buckets = {};
  report_state.account_totals = {};
  clear_net_columns(report_state.report_totals);
  if (section == 1) report_state.previous_number = 0;

  aged_column_headings(AgedHeadings::numbered_names);

  const long lowest = section == 0 ? LONG_MIN : kSectionHighestCode[0] + 1;
  bool any = false;
  for (const GroupFigures& code : codes) {
    if (code.key < lowest || code.key > kSectionHighestCode[section]) continue;
    count_records(1);
    if (first_group() || (section == 1 && report_state.previous_number == 0)) {
      aged_nominal_heading(code.key);
      report_state.line_count += 1;
    } else {
      print_balance_and_periods(net_paid_less_received(report_state.account_totals),
                                aged_state.period_buckets);
      report_state.account_totals = {};
      aged_state.period_buckets = {};
      report_state.line_count += 1;
      page_check();
      aged_nominal_heading(code.key);
    }
    count_records(code.records - 1);
    take_group(code, true);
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

}  // namespace

void aged_nominal_report() {
  start_counts();
  aged_state.grand_net_paid = aged_state.grand_net_received = 0;

  aged_prologue();
  d4pick_table(book_handles.ledger_table);
  const std::vector<GroupFigures> codes = gather_groups(
      &LedgerRow::nominal, kRowNominal, LONG_MIN, kSectionHighestCode[1],
      [](GroupFigures& g, const LedgerRow& record, size_t bucket) {
        const MoneyColumns& money = record.money;
        g.money.add(money);
        g.periods[bucket] += money.net_paid - money.net_received;
      },
      book_handles.plx34);

  for (int section = 0; section < 2; ++section) nominal_section(section, codes);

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

  report_title(" OUTSTANDING ACCOUNTS ANALYSIS ", "-------------------------------");
  clear_figures();

  report_line(1, "From Account No");
  report_int_after(s.from_account, 3);
  report_state.line_count += 1;
  report_after("To Account No");
  report_int_after(s.to_account, 3);

  aged_column_headings(AgedHeadings::numbered_names);

  // The accounts of the range, in account order, as a walk through PLX33
  // from FROM_ACC meets them; each closes the one before it.
  const std::vector<GroupFigures> accounts = gather_groups(
      &LedgerRow::account, kRowAccount | kRowBankRec, s.from_account, s.to_account,
      [](GroupFigures& g, const LedgerRow& record, size_t bucket) {
        const MoneyColumns& money = record.money;
        if (record.bank_rec != 0) {
          g.reconciled += money.balance();
        } else {
          g.money.add(money);
          g.periods[bucket] += money.balance();
        }
      },
      book_handles.plx33);
  bool first = true;
  for (const GroupFigures& a : accounts) {
    if (!first) {
      close_account();
      aged_state.reconciled_total = 0;
      report_state.account_totals = {};
      aged_state.period_buckets = {};
      page_check();
    }
    first = false;
    count_records(a.records);
    take_group(a, true);
    aged_state.reconciled_total = a.reconciled;
    look_up_account_name(a.key);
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

  report_title(" MONTHLY VAT ANALYSIS ", "----------------------");
  clear_figures();

  aged_column_headings(AgedHeadings::vat_codes);

  auto vat_paid_less_received = [] {
    const MoneyColumns& m = report_state.account_totals;
    return m.vat_paid - m.vat_received;
  };
  // The code as its field shows it, one blank line below the last code's
  // line, though each counts as one.
  auto start_code_line = [](long code) { report_int_at(1, code, 1); };

  const std::vector<GroupFigures> codes = gather_groups(
      &LedgerRow::vat_code, kRowVatCode, LONG_MIN, LONG_MAX,
      [](GroupFigures& g, const LedgerRow& record, size_t bucket) {
        const MoneyColumns& money = record.money;
        g.money.vat_received += money.vat_received;
        g.money.vat_paid += money.vat_paid;
        g.periods[bucket] += money.vat_paid - money.vat_received;
      },
      book_handles.plx35);
  for (const GroupFigures& code : codes) {
    count_records(1);
    if (first_group()) {
      report_line(1, "", 2);
      start_code_line(code.key);
      report_state.line_count += 1;
    } else {
      print_balance_and_periods(vat_paid_less_received(), aged_state.period_buckets);
      report_state.account_totals = {};
      aged_state.period_buckets = {};
      report_state.line_count += 1;
      page_check();
      report_line(1, "", 2);
      start_code_line(code.key);
    }
    count_records(code.records - 1);
    take_group(code, false);
  }
  if (!codes.empty()) print_balance_and_periods(vat_paid_less_received(), aged_state.period_buckets);

  aged_closing_rule();
  end_without_finish("Print report for full analysis");
}
