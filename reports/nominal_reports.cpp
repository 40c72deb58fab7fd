// Nominal Ledger Analysis: every transaction of the nominal codes of the range
// under a heading per code, with a running balance and, on the printer, the
// VAT columns; and Nominal Ledger Summary: one line of totals per code. On the
// nominal side a payment is a debit and a receipt a credit.
#include <array>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/field_texts.h"
#include "reports/ledger_scan.h"
#include "reports/line_text.h"
#include "reports/name_look_ups.h"
#include "reports/report_frame.h"
#include "reports/report_text.h"

namespace {

// A heading or rule line, with its VAT part when the report goes to the printer.
void line_with_vat_part(int column, const char* text, const char* vat_part) {
  report_line(column, text);
  if (report_to_printer()) report_after(vat_part, 0);
}

// Paid, received and paid minus received at three columns of the current line.
void paid_received_balance(const int (&columns)[3], double paid, double received) {
  report_amount_at(columns[0], paid);
  report_amount_at(columns[1], received);
  report_amount_at(columns[2], paid - received);
}

constexpr int kAnalysisColumns[3] = {46, 56, 67};
constexpr int kSummaryColumns[3] = {30, 40, 50};

// ---- Nominal Ledger Analysis ---------------------------------------------------

void analysis_heading() {
  report_line(1, "===================================");
  report_line(1, "Nominal No ");
  print_nominal_heading();
  report_line(1, "-----------------------------------");
  line_with_vat_part(1,
                     "CASHREF DATE    A/C  NLNO DETAILS         PD  ---dr---  ---cr---   BALANCE ",
                     "VATPAID   VATRECD");
  line_with_vat_part(1,
                     "------ -------- ----  --- --------------- --  --------- ---------  ---------",
                     " --------- ---------");
  report_state.line_count += 5;
  report_state.account_totals = {};
}

void analysis_line() {
  const BookHandles& h = book_handles;
  const auto [reference, date, account, nominal, details, reconciled] =
      field_texts(std::array{h.cashref2, h.date, h.acc_no, h.nl_no, h.details, h.bank_rec});
  static LineText line;
  line.at(1, reference);
  line.after(report_listing_date(date, ListingDate::day_month_name_year));
  line.after(account);
  line.after(nominal, 2);
  line.after(details);
  line.after(reconciled);
  ++report_state.line_count;
  const MoneyColumns money = ledger_record_money();
  add_to_totals(money);
  const MoneyColumns& t = report_state.account_totals;
  line.amount_at(46, money.net_paid);
  line.amount_at(56, money.net_received);
  line.amount_at(67, t.net_paid - t.net_received);
  if (report_to_printer()) {
    line.amount_at(77, money.vat_paid);
    line.amount_at(87, money.vat_received);
  }
  line.write_as_next_line();
}

void nominal_analysis_body() {
  report_prologue(1, 0, 24, 120);
  ReportSettings& s = report_state.settings;
  report_state.account_totals = report_state.report_totals = {};
  report_state.previous_number = report_state.group_count = 0;
  report_state.line_count = 1;
  report_start_dated();
  report_after(" Nominal Ledger Analysis", 0);
  report_line(1, "From Account ");
  report_int_after(s.from_account, 3, 0);
  ++report_state.line_count;
  report_at(21, "To Account ");
  report_int_after(s.to_account, 3, 0);

  d4pick_table(book_handles.ledger_table);
  i4make_current(book_handles.plx34);
  d4first_record();
  if (s.from_account - 1 > 0) d4find_number(s.from_account - 1);
  bool first = true;
  for (; !d4at_end(); d4step(1)) {
    const int nominal = static_cast<int>(f4as_int(book_handles.nl_no));
    if (nominal < s.from_account) continue;
    if (nominal > s.to_account) break;
    if (first || nominal != report_state.previous_number) analysis_heading();
    first = false;
    analysis_line();
    page_check();
    report_state.previous_number = nominal;
  }

  const MoneyColumns& all = report_state.report_totals;
  line_with_vat_part(46, " --------- ---------  ---------", " --------- ---------");
  report_line(1, "Totals");
  paid_received_balance(kAnalysisColumns, all.net_paid, all.net_received);
  if (report_to_printer()) {
    report_amount_at(77, all.vat_paid);
    report_amount_at(87, all.vat_received);
  }
  report_line(1, "VAT Totals");
  report_amount_at(46, all.vat_paid);
  report_amount_at(56, all.vat_received);
  line_with_vat_part(46, " --------- ---------  ---------", " --------- ---------");
  report_line(1, "Grand Totals");
  paid_received_balance(kAnalysisColumns, all.credit(), all.debit());
  line_with_vat_part(46, " ========= =========  =========", " ========== =========");
  report_state.line_count += 6;
  report_finish();
}

// ---- Nominal Ledger Summary ---------------------------------------------------

// Completes a code's line with its net paid, net received and their difference.
void complete_summary_line() {
  const MoneyColumns& t = report_state.account_totals;
  paid_received_balance(kSummaryColumns, t.net_paid, t.net_received);
}

void nominal_summary_body() {
  report_prologue(1, 0, 24, 79);
  report_state.account_totals = report_state.report_totals = {};
  report_state.previous_number = report_state.group_count = 0;
  report_state.line_count = 1;
  report_start_dated();
  report_after("  Nominal Ledger Summary", 0);
  report_line(1, "NO   DETAILS                  ---dr---  ---cr---   BALANCE ");
  report_line(1, "---- --------------------     --------- --------- ---------");
  report_line(1, "");
  report_state.line_count += 3;

  // The codes as a walk through PLX34 meets them.
  const LedgerScanFields fields = ledger_scan_fields();
  const auto codes = money_by_key(fields, fields.nl_no, [](const unsigned char*) { return true; });
  select_ledger_by(book_handles.plx34);
  ExactMoney summed;
  for (const auto& [nominal, code] : codes) {
    if (report_state.group_count == 0) {
      report_line(1, "");
      print_nominal_heading(nominal);
    } else {
      complete_summary_line();
      report_line(1, "");
      ++report_state.line_count;
      report_state.account_totals = {};
      print_nominal_heading(nominal);
    }
    report_state.group_count += int(code.records);
    summed.add(code.money);
    report_state.account_totals = code.money.value(fields.scale);
    report_state.report_totals = summed.value(fields.scale);
    page_check_per_record(code.records);
    report_state.previous_number = int(nominal);
  }

  const MoneyColumns& all = report_state.report_totals;
  // With no records there is no code's line to complete.
  if (report_state.group_count > 0) complete_summary_line();
  report_line(30, " --------- --------- ---------");
  report_line(1, "Totals");
  paid_received_balance(kSummaryColumns, all.net_paid, all.net_received);
  report_line(1, "VAT Totals");
  report_amount_at(30, all.vat_paid);
  report_amount_at(40, all.vat_received);
  report_line(30, " --------- --------- ---------");
  report_line(1, "Grand Totals");
  paid_received_balance(kSummaryColumns, all.credit(), all.debit());
  report_line(30, " ========= ========= =========");
  report_state.line_count += 5;
  report_finish();
}

}  // namespace

void nominal_analysis_report() { run_report(nominal_analysis_body); }
void nominal_summary_report() { run_report(nominal_summary_body); }
