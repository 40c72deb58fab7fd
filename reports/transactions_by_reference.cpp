// Transactions by Reference: every posting of the periods FROM_PER to
// TO_PER in reference order (PLX32), one line each; on the printer each line
// carries the nominal number and the reconciliation period as well.
#include <array>
#include <string_view>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/index_listing.h"
#include "reports/ledger_scan.h"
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

// Where the fields of a line stand in the ledger's records.
struct LineFields {
  LedgerScanFields ledger = ledger_scan_fields();
  d4scan_field reference = d4scan_field_of(book_handles.cashref2);
  d4scan_field date = d4scan_field_of(book_handles.date);
  d4scan_field details = d4scan_field_of(book_handles.details);
  d4scan_field net_received = d4scan_field_of(book_handles.netrecd);
  d4scan_field vat_received = d4scan_field_of(book_handles.vatrecd);
  d4scan_field net_paid = d4scan_field_of(book_handles.netpaid);
  d4scan_field vat_paid = d4scan_field_of(book_handles.vatpaid);
};

void transaction_line(const LineFields& f, const TakenRecord& record) {
  const unsigned char* bytes = record.bytes;
  const bool nul = holds_nul(bytes, record.length);
  auto text = [&](const d4scan_field& field) { return stored_text(field, bytes, nul); };
  static LineText line;
  line.at(kMargin, text(f.reference));
  line.after(text(f.ledger.acc_no));
  line.after(report_listing_date(text(f.date), ListingDate::day_month_year));
  line.after(text(f.ledger.period));
  line.after(text(f.ledger.vat_code), 2);
  for (const d4scan_field* amount : {&f.net_received, &f.vat_received, &f.net_paid, &f.vat_paid})
    line.after(text(*amount));
  line.after(text(f.details));
  if (report_to_printer()) {
    line.after(text(f.ledger.nl_no));
    line.after(text(f.ledger.bank_rec));
  }
  line.write_as_next_line();
  ++report_state.line_count;
}

// The same line put together by a thread, touching nothing shared.
void hold_transaction_line(const LineFields& f, bool printer, const unsigned char* record,
                           size_t length, HeldLine& line) {
  const bool nul = holds_nul(record, length);
  auto text = [&](const d4scan_field& field) { return stored_text(field, record, nul); };
  line.at(kMargin, text(f.reference));
  line.after(text(f.ledger.acc_no));
  line.date_after(text(f.date), ListingDate::day_month_year);
  line.after(text(f.ledger.period));
  line.after(text(f.ledger.vat_code), 2);
  for (const d4scan_field* amount : {&f.net_received, &f.vat_received, &f.net_paid, &f.vat_paid})
    line.after(text(*amount));
  line.after(text(f.details));
  if (printer) {
    line.after(text(f.ledger.nl_no));
    line.after(text(f.ledger.bank_rec));
  }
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

  // PLX32's records a batch at a time, their lines made by a few threads,
  // written here in the walk's order.
  const LineFields f;
  const bool printer = report_to_printer();
  const int from_period = s.from_period, to_period = s.to_period;
  each_indexed_line<long>(
      i4walk_first(book_handles.plx32),
      [&](const unsigned char* record, size_t length, HeldLine& line) {
        const long period = d4scan_int(f.ledger.period, record);
        if (period < from_period || period > to_period)
          line.drop();
        else
          hold_transaction_line(f, printer, record, length, line);
        return period;
      },
      [&](ListingLines<long>& lines, size_t i) {
        const long period = lines.info(i);
        if (period < s.from_period || period > s.to_period) return true;
        if (lines.has_line(i)) {
          lines.queue(i);
          ++report_state.line_count;
        } else {
          lines.flush();
          transaction_line(f, lines.record(i));
        }
        lines.check_page(page_break);
        return true;
      });
  stand_where_walk_ended(book_handles.plx32, 0);
  report_finish();
}

}  // namespace

void transactions_by_reference_report() { run_report(transactions_by_reference); }
