#include "extrarep/aged_analyses.h"

#include <climits>
#include <vector>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "extrarep/aged_periods.h"
#include "extrarep/group_figures.h"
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

// The current group's money and the report's (or the section's), summed
// exactly; the frame's report state holds them as doubles.
struct ExactTotals {
  ExactMoney account, report;
};
ExactTotals totals;

void show_totals() {
  report_state.account_totals = totals.account.value(aged_state.scale);
  report_state.report_totals = totals.report.value(aged_state.scale);
}

void clear_net_columns(ExactMoney& m) { m.columns[kNetReceived] = m.columns[kNetPaid] = {}; }
void clear_vat_columns(ExactMoney& m) { m.columns[kVatReceived] = m.columns[kVatPaid] = {}; }

double value(const ExactAmount& amount) { return amount.value(aged_state.scale); }

// What each analysis sets first: the counts, and the VAT columns of the
// report's totals.
void start_counts(const LedgerScanFields& f) {
  report_state.line_count = 1;
  report_state.previous_number = 0;
  report_state.group_count = 0;
  aged_state.scale = f.scale;
  clear_vat_columns(totals.report);
  show_totals();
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
  totals = {};
  show_totals();
  aged_state.reconciled_total = {};
}

void clear_group() {
  totals.account = {};
  aged_state.period_buckets = {};
  show_totals();
}

double net_paid_less_received(const ExactMoney& m) {
  return value(m.columns[kNetPaid] - m.columns[kNetReceived]);
}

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

// The groups gathered, with the ledger left selected in `order` as a walk
// through that index leaves it.
template <class Share>
std::vector<GroupFigures> groups_by(const LedgerScanFields& f, d4scan_field LedgerScanFields::*key,
                                    long low, long high, int order, Share share) {
  std::vector<GroupFigures> groups = gather_groups(f, key, low, high, share);
  select_ledger_by(order);
  return groups;
}

// group_count as a walk that took the group's records would leave it.
void count_records(long records) {
  for (long i = 0; i < records && report_state.group_count < 5; ++i) count_group();
}

// The group in hand takes its figures: into the current group's totals and
// buckets and into the report's.
void take_group(const GroupFigures& g, bool into_report_totals) {
  totals.account.add(g.money);
  if (into_report_totals) totals.report.add(g.money);
  show_totals();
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
  totals.account = {};
  clear_net_columns(totals.report);
  show_totals();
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
      print_balance_and_periods(net_paid_less_received(totals.account),
                                aged_state.period_buckets);
      clear_group();
      report_state.line_count += 1;
      page_check();
      aged_nominal_heading(code.key);
    }
    count_records(code.records - 1);
    take_group(code, true);
    any = true;
  }
  if (any)
    print_balance_and_periods(net_paid_less_received(totals.account), aged_state.period_buckets);

  aged_state.grand_net_paid.add(totals.report.columns[kNetPaid]);
  aged_state.grand_net_received.add(totals.report.columns[kNetReceived]);

  aged_closing_rule();
  report_line(1, "Net Total(s)");
  print_balance_and_periods(net_paid_less_received(totals.report), aged_state.section_buckets);
  aged_closing_rule();

  clear_net_columns(totals.report);
  show_totals();
  aged_state.period_buckets = {};
  aged_state.section_buckets = {};
}

// The debit or credit column of the VAT and net totals, width 7.
void total_at(int column, double amount) { report_amount_at(column, amount, 7, 0); }

// The account in hand of the outstanding accounts analysis: its line (when
// its outstanding items do not cancel out) and the reconciliation warning.
void close_account() {
  const double outstanding = value(totals.account.balance());
  if (balance_is_zero(outstanding)) return;
  report_state.line_count += 1;
  report_line(1, "");
  report_int_at(1, looked_up_name.number, 3);
  report_chars_at(5, looked_up_name.name.c_str(), 15);
  print_balance_and_periods(outstanding, aged_state.period_buckets);
  if (report_state.previous_number > 99 && !balance_is_zero(value(aged_state.reconciled_total))) {
    report_line(1, "The above account does not reconcile");
    report_state.line_count += 1;
  }
}

}  // namespace

void aged_nominal_report() {
  const LedgerScanFields f = ledger_scan_fields();
  start_counts(f);
  aged_state.grand_net_paid = aged_state.grand_net_received = {};

  aged_prologue();
  d4pick_table(book_handles.ledger_table);
  const std::vector<GroupFigures> codes =
      groups_by(f, &LedgerScanFields::nl_no, LONG_MIN, kSectionHighestCode[1], book_handles.plx34,
                [&f](const unsigned char* record) {
                  const ExactMoney money = record_money(f, record);
                  return RecordShare{money, money.columns[kNetPaid] - money.columns[kNetReceived], {}};
                });

  for (int section = 0; section < 2; ++section) nominal_section(section, codes);

  const ExactMoney& all = totals.report;
  report_line(1, "Total VAT Paid");
  total_at(22, value(all.columns[kVatPaid]));
  report_line(1, "Total VAT Recd");
  total_at(30, value(all.columns[kVatReceived]));
  report_line(22, " ------- -------");
  report_state.line_count += 3;
  const double net = value(aged_state.grand_net_paid + all.columns[kVatPaid] -
                           aged_state.grand_net_received - all.columns[kVatReceived]);
  report_line(1, "Net Total");
  total_at(net >= 0 ? 23 : 31, net);
  report_line(22, " ======= =======");

  end_without_finish("The above total should agree with the Account Summary Report");
}

void aged_account_report() {
  const LedgerScanFields f = ledger_scan_fields();
  start_counts(f);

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
  const std::vector<GroupFigures> accounts =
      groups_by(f, &LedgerScanFields::acc_no, s.from_account, s.to_account, book_handles.plx33,
                [&f](const unsigned char* record) {
                  const ExactMoney money = record_money(f, record);
                  if (d4scan_int(f.bank_rec, record) != 0) return RecordShare{{}, {}, money.balance()};
                  return RecordShare{money, money.balance(), {}};
                });
  bool first = true;
  for (const GroupFigures& a : accounts) {
    if (!first) {
      close_account();
      aged_state.reconciled_total = {};
      clear_group();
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
  print_balance_and_periods(value(totals.report.balance()), aged_state.section_buckets);
  report_line(22, " ======= =======");
  report_finish();
}

void aged_vat_report() {
  const LedgerScanFields f = ledger_scan_fields();
  start_counts(f);

  aged_prologue();
  d4pick_table(book_handles.ledger_table);

  report_title(" MONTHLY VAT ANALYSIS ", "----------------------");
  clear_figures();

  aged_column_headings(AgedHeadings::vat_codes);

  auto vat_paid_less_received = [] {
    return value(totals.account.columns[kVatPaid] - totals.account.columns[kVatReceived]);
  };
  // The code as its field shows it, one blank line below the last code's
  // line, though each counts as one.
  auto start_code_line = [](long code) { report_int_at(1, code, 1); };

  const std::vector<GroupFigures> codes =
      groups_by(f, &LedgerScanFields::vat_code, LONG_MIN, LONG_MAX, book_handles.plx35,
                [&f](const unsigned char* record) {
                  const ExactMoney money = record_money<kVatColumns>(f, record);
                  return RecordShare{
                      money, money.columns[kVatPaid] - money.columns[kVatReceived], {}};
                });
  for (const GroupFigures& code : codes) {
    count_records(1);
    if (first_group()) {
      report_line(1, "", 2);
      start_code_line(code.key);
      report_state.line_count += 1;
    } else {
      print_balance_and_periods(vat_paid_less_received(), aged_state.period_buckets);
      clear_group();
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
