// Transactions by Reference: every posting of the periods FROM_PER to
// TO_PER in reference order (PLX32), one line each; on the printer each line
// carries the nominal number and the reconciliation period as well.
#include <array>
#include <string_view>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/field_texts.h"
#include "reports/line_text.h"
#include "reports/report_frame.h"
#include "reports/report_text.h"
#include "toolkit/w4.h"

namespace {

constexpr int kMargin = 0;

// The first page's column heading, and the one repeated after each break
// ("A/C DATE" one blank apart), with what the printer adds to each.
constexpr const char* kFirstHeading =
    "Ref    A/C  DATE    Per V Net Recd VAT Recd Net Paid VAT Paid Details        ";
constexpr const char* kFirstHeadingPrinted = " Nom Rec ";
constexpr const char* kFirstRulePrinted = " --- --  ";
constexpr const char* kLaterHeading =
    "Ref    A/C DATE     Per V Net Recd VAT Recd Net Paid VAT Paid Details        ";
constexpr const char* kLaterHeadingPrinted = "Nom Rec  ";
constexpr const char* kLaterRulePrinted = "--- --     ";
constexpr const char* kRule =
    "------ --  -------- --  - -------- -------- -------- -------- ---------------";
constexpr int kLinesAfterBreak = 3;

// The heading and its rule at the margin of the next two lines, with the
// printer's extra columns; each counts one line.
void column_heading(const char* heading, const char* heading_printed, const char* rule_printed) {
  report_line(kMargin, heading);
  if (report_to_printer()) report_after(heading_printed, 0);
  ++report_state.line_count;
  report_line(kMargin, kRule);
  if (report_to_printer()) report_after(rule_printed, 0);
  ++report_state.line_count;
}

void transaction_line() {
  const BookHandles& h = book_handles;
  const auto [reference, account, date, period, vat_code, net_received, vat_received, net_paid,
              vat_paid, details, nominal, reconciled] =
      field_texts(std::array{h.cashref2, h.acc_no, h.date, h.period, h.vat_code, h.netrecd,
                             h.vatrecd, h.netpaid, h.vatpaid, h.details, h.nl_no, h.bank_rec});
  static LineText line;
  line.at(kMargin, reference);
  line.after(account);
  line.after(report_listing_date(date, ListingDate::day_month_year));
  line.after(period);
  line.after(vat_code, 2);
  for (std::string_view amount : {net_received, vat_received, net_paid, vat_paid}) line.after(amount);
  line.after(details);
  if (report_to_printer()) {
    line.after(nominal);
    line.after(reconciled);
  }
  line.write_as_next_line();
  ++report_state.line_count;
}

// The page break of this report, in place of page_check.
void page_break() {
  if (report_state.line_count <= report_state.settings.page) return;
  if (report_to_screen()) {
    report_stop("Press a key to continue");
  } else if (report_to_printer()) {
    if (report_state.settings.pause == 1) printer_pause();
    w4form_feed();
  } else {
    return;
  }
  column_heading(kLaterHeading, kLaterHeadingPrinted, kLaterRulePrinted);
  report_state.line_count = kLinesAfterBreak;
}

void transactions_by_reference() {
  report_prologue(0, 0, 23, 120);
  report_start();
  report_state.line_count = 1;
  const ReportSettings& s = report_state.settings;
  report_line(kMargin, " Transactions Summary Under Reference code.");
  report_line(kMargin, "===============================================");
  report_state.line_count += 2;
  report_line(1, "From Period ");
  report_int_at(w4col_now(), s.from_period, 2);
  ++report_state.line_count;
  report_at(21, "To Period ");
  report_int_at(w4col_now(), s.to_period, 2);
  column_heading(kFirstHeading, kFirstHeadingPrinted, kFirstRulePrinted);

  const BookHandles& h = book_handles;
  d4pick_table(h.ledger_table);
  i4make_current(h.plx32);
  for (int r = d4first_record(); r == r4success; r = d4step(1)) {
    const long period = f4as_int(h.period);
    if (period < s.from_period || period > s.to_period) continue;
    transaction_line();
    page_break();
  }
  report_finish();
}

}  // namespace

void transactions_by_reference_report() { run_report(transactions_by_reference); }
