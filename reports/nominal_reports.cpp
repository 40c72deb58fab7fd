// Nominal Ledger Analysis: every transaction of the nominal codes of the range
// under a heading per code, with a running balance and, on the printer, the
// VAT columns; and Nominal Ledger Summary: one line of totals per code. On the
// nominal side a payment is a debit and a receipt a credit.
#include <array>
#include <cstring>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/index_listing.h"
#include "reports/line_text.h"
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

void analysis_heading(long nominal) {
  report_line(1, "===================================");
  report_line(1, "Nominal No ");
  print_nominal_heading(nominal);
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

// Where the fields of a transaction's line stand in the ledger's records.
struct AnalysisFields {
  LedgerScanFields ledger = ledger_scan_fields();
  d4scan_field reference = d4scan_field_of(book_handles.cashref2);
  d4scan_field date = d4scan_field_of(book_handles.date);
  d4scan_field details = d4scan_field_of(book_handles.details);
};

// A transaction's amounts, with its net paid and received (columns 46 to
// 65) and its VAT paid and received (77 to 96) as they print: made ahead of
// the line, touching nothing shared.
struct AnalysisAmounts {
  MoneyColumns money;
  char net[20];
  char vat[20];
};

AnalysisAmounts analysis_amounts(const LedgerScanFields& f, const unsigned char* record) {
  AnalysisAmounts a;
  a.money = ledger_row(f, 0, record).money;
  std::memset(a.net, ' ', sizeof a.net);
  std::memset(a.vat, ' ', sizeof a.vat);
  w4format_double_on_blanks(a.money.net_paid, 10, 2, a.net);
  w4format_double_on_blanks(a.money.net_received, 10, 2, a.net + 10);
  w4format_double_on_blanks(a.money.vat_paid, 10, 2, a.vat);
  w4format_double_on_blanks(a.money.vat_received, 10, 2, a.vat + 10);
  return a;
}

void analysis_line(const AnalysisFields& f, const TakenRecord& record, const AnalysisAmounts& a) {
  const unsigned char* bytes = record.bytes;
  const bool nul = holds_nul(bytes, record.length);
  static LineText line;
  line.at(1, stored_text(f.reference, bytes, nul));
  line.after(report_listing_date(stored_text(f.date, bytes, nul), ListingDate::day_month_name_year));
  line.after(stored_text(f.ledger.acc_no, bytes, nul));
  line.after(stored_text(f.ledger.nl_no, bytes, nul), 2);
  line.after(stored_text(f.details, bytes, nul));
  line.after(stored_text(f.ledger.bank_rec, bytes, nul));
  ++report_state.line_count;
  add_to_totals(a.money);
  const MoneyColumns& t = report_state.account_totals;
  line.at(46, {a.net, sizeof a.net});
  line.amount_at(67, t.net_paid - t.net_received);
  if (report_to_printer()) line.at(77, {a.vat, sizeof a.vat});
  line.write_as_next_line();
}

// What the threads read of a transaction besides its line.
struct AnalysisInfo {
  int nominal = 0;
  MoneyColumns money;
};

// A transaction's line as analysis_line makes it, up to its balance, whose
// room is kept; for the threads, touching nothing shared.
AnalysisInfo hold_analysis_line(const AnalysisFields& f, bool printer, const unsigned char* record,
                                size_t length, HeldLine& line) {
  const LedgerRow row = ledger_row(f.ledger, kRowNominal, record);
  const AnalysisInfo info{static_cast<int>(row.nominal), row.money};
  const bool nul = holds_nul(record, length);
  line.at(1, stored_text(f.reference, record, nul));
  line.date_after(stored_text(f.date, record, nul), ListingDate::day_month_name_year);
  line.after(stored_text(f.ledger.acc_no, record, nul));
  line.after(stored_text(f.ledger.nl_no, record, nul), 2);
  line.after(stored_text(f.details, record, nul));
  line.after(stored_text(f.ledger.bank_rec, record, nul));
  line.amount_at(46, info.money.net_paid);
  line.amount_at(56, info.money.net_received);
  line.keep_room_at(67);
  if (printer) {
    line.amount_at(77, info.money.vat_paid);
    line.amount_at(87, info.money.vat_received);
  }
  return info;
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

  // The records of the range in PLX34's order, from the first at or above
  // FROM_ACC - 1; their lines made ahead by a few threads.
  const AnalysisFields f;
  const bool printer = report_to_printer();
  bool first = true;
  const uint32_t stopped = each_indexed_line<AnalysisInfo>(
      s.from_account - 1 > 0 ? i4walk_from_number(book_handles.plx34, s.from_account - 1)
                             : i4walk_first(book_handles.plx34),
      [&](const unsigned char* record, size_t length, HeldLine& line) {
        return hold_analysis_line(f, printer, record, length, line);
      },
      [&](ListingLines<AnalysisInfo>& lines, size_t i) {
        const AnalysisInfo& item = lines.info(i);
        const int nominal = item.nominal;
        if (nominal < s.from_account) return true;
        if (nominal > s.to_account) return false;
        if (first || nominal != report_state.previous_number) {
          lines.flush();
          analysis_heading(nominal);
        }
        first = false;
        if (lines.has_line(i)) {
          ++report_state.line_count;
          add_to_totals(item.money);
          const MoneyColumns& t = report_state.account_totals;
          lines.queue(i, t.net_paid - t.net_received);
        } else {
          lines.flush();
          const TakenRecord record = lines.record(i);
          analysis_line(f, record, analysis_amounts(f.ledger, record.bytes));
        }
        lines.check_page();
        report_state.previous_number = nominal;
        return true;
      });
  stand_where_walk_ended(book_handles.plx34, stopped);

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
