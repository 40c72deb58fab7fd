// VAT Analysis and VAT Summary by invoice: the ledger by VAT code, each
// transaction counted in the accounting period it was entered in. The
// Analysis lists the transactions of the chosen codes and periods with a
// subtotal per code; the Summary prints one line of totals per code.
#include <array>
#include <map>
#include <span>
#include <string>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/index_listing.h"
#include "reports/ledger_scan.h"
#include "reports/line_text.h"
#include "reports/report_frame.h"
#include "reports/report_text.h"
#include "reports/taken_record.h"
#include "reports/vat_transaction_line.h"
#include "reports/vat_transaction_walk.h"
#include "toolkit/w4.h"

namespace {

// ---- VAT Analysis ------------------------------------------------------------

constexpr const char* kColumnRule =
    "- ------ -------- -- --------------- -- -------- --------- -------- ----------";
constexpr const char* kTotalsRule = "-------- --------- -------- ----------";

// VAT received, net received, VAT paid, net paid at their columns of the current line.
void four_columns(const MoneyColumns& m) {
  report_amount_at(40, m.vat_received, 9);
  report_amount_at(49, m.net_received, 10);
  report_amount_at(59, m.vat_paid, 9);
  report_amount_at(69, m.net_paid, 10);
}

// The closing block of a VAT code: rules round its four totals.
void close_code() {
  report_line(41, kTotalsRule);
  report_line(0, "");
  four_columns(report_state.account_totals);
  report_line(41, kTotalsRule);
  report_state.line_count += 2;
}

void vat_analysis_body() {
  report_prologue(1, 0, 23, 79);
  const ReportSettings& s = report_state.settings;
  report_state.account_totals = report_state.report_totals = {};
  report_state.previous_number = 0;
  report_state.line_count = 1;
  report_start();
  report_line(w4col_now(), " VAT Analysis");
  report_line(1, "From Period ");
  report_int_after(s.from_period, 2, 0);
  report_at(21, "To Period ");
  report_int_after(s.to_period, 2, 0);
  report_line(1, "From Account ");
  report_int_after(s.from_account, 3, 0);
  report_at(21, "To Account ");
  report_int_after(s.to_account, 3, 0);
  report_line(1, "V CASHREF DATE    PER  DETAILS       PD VATRECD-  --RECD-- VATPAID   --PAID--");
  report_line(1, kColumnRule);
  report_state.line_count += 5;

  // The records of the codes and periods asked for, in PLX35's order (a
  // code's records in record order, as the index holds equal keys): the
  // walk's record numbers a batch at a time, each record's code, period and
  // line made ahead by a few threads, the lines written here in order.
  const VatLineFields f;
  select_ledger_by(book_handles.plx35);
  bool first = true;
  vat_transaction_lines(
      f,
      [&](const unsigned char* record) {
        const long code = d4scan_int(f.ledger.vat_code, record);
        const long period = d4scan_int(f.ledger.period, record);
        return code >= s.from_account && code <= s.to_account && period >= s.from_period &&
               period <= s.to_period;
      },
      [&](int code, ListingLines<VatWalkLine>& lines) {
        if (!first && code != report_state.previous_number) {
          lines.flush();
          close_code();
          report_line(1,
                      "V CASHREF DATE    PER  DETAILS       PD VATRECD- --RECD--  VATPAID  --PAID--");
          report_line(1, kColumnRule);
          report_state.line_count += 2;
          report_state.account_totals = {};
        }
        first = false;
        report_state.previous_number = code;
      });
  // Past the last record, where the walk through PLX35 ends.
  if (d4last_record() == 0) d4step(1);

  close_code();
  report_line(1, "Grand Totals");
  four_columns(report_state.report_totals);
  report_line(41, "======== ========= ======== ==========");
  report_line(w4col_now(), "...");
  ++report_state.line_count;
  report_finish();
}

// ---- VAT Summary ---------------------------------------------------------------

// A code's line after its number: the four totals, net VAT and net cash.
void finish_code_line() {
  const MoneyColumns& t = report_state.account_totals;
  report_amount_at(3, t.vat_received, 9);
  report_amount_at(12, t.net_received, 10);
  report_amount_at(22, t.vat_paid, 9);
  report_amount_at(31, t.net_paid, 10);
  report_amount_at(42, t.vat_received - t.vat_paid, 9);
  report_amount_at(52, t.net_received - t.net_paid, 10);
}

// A VAT code's money, and its stored text as the first of its records in
// PLX35's order has it: the lowest key, of equal keys the lowest record
// number.
struct VatCodeFigures {
  GroupMoney group;
  double first_key = 0;
  long first_record = 0;  // 0: none yet
  std::string first_text;
  int scale = 2;

  void add(const VatCodeFigures& more) {
    group.add(more.group);
    if (more.first_record != 0 && (first_record == 0 || more.first_key < first_key ||
                                   (more.first_key == first_key && more.first_record < first_record))) {
      first_key = more.first_key;
      first_record = more.first_record;
      first_text = more.first_text;
    }
    scale = more.scale;
  }
};

struct VatCodesPart {
  GroupTable<VatCodeFigures> codes;
};

std::map<long, VatCodeFigures> gather_vat_codes(const ReportSettings& s) {
  const LedgerScanFields f = ledger_scan_fields();
  const auto parts =
      scan_ledger<VatCodesPart>([&](VatCodesPart& p, const unsigned char* record, long number) {
        const long period = d4scan_int(f.period, record);
        if (period < s.from_period || period > s.to_period) return;
        const double key = d4scan_double(f.vat_code, record);
        VatCodeFigures& code = p.codes.at(d4scan_int(f.vat_code, record));
        code.group.add_record(f, record);
        // Records come in record order within a part.
        if (code.first_record == 0 || key < code.first_key) {
          code.first_key = key;
          code.first_record = number;
          // As f4as_text gives it, cut at a NUL.
          const char* text = reinterpret_cast<const char*>(record) + f.vat_code.offset;
          code.first_text.assign(text, size_t(f.vat_code.width));
          code.first_text.resize(code.first_text.find('\0') == std::string::npos
                                     ? code.first_text.size()
                                     : code.first_text.find('\0'));
          code.scale = f.scale;
        }
      });
  return merge_groups(parts, &VatCodesPart::codes);
}

void vat_summary_body() {
  report_prologue(1, 0, 23, 79);
  const ReportSettings& s = report_state.settings;
  report_state.account_totals = report_state.report_totals = {};
  report_state.previous_number = 0;
  report_state.line_count = 1;
  report_start();
  report_after(" VAT Summary", 0);
  report_line(1, "From Period ");
  report_int_after(s.from_period, 2, 0);
  report_at(21, "To Period ");
  report_int_after(s.to_period, 2, 0);
  report_line(1, "V  VATRECD- --RECD--  VATPAID  --PAID--   Net Vat  Net Cash ");
  report_line(1, "-  -------- --------- -------- ---------  -------- ----------");
  report_state.line_count += 2;

  // The codes of the periods taken, as a walk through PLX35 meets them.
  const std::map<long, VatCodeFigures> codes = gather_vat_codes(s);
  select_ledger_by(book_handles.plx35);
  bool open = false;
  ExactMoney summed;
  for (const auto& [code, figures] : codes) {
    if (open) {
      finish_code_line();
      report_state.account_totals = {};
    }
    report_line(1, figures.first_text.c_str());
    open = true;
    summed.add(figures.group.money);
    report_state.account_totals = figures.group.money.value(figures.scale);
    report_state.report_totals = summed.value(figures.scale);
    report_state.previous_number = int(code);
  }

  if (open) finish_code_line();
  const MoneyColumns& all = report_state.report_totals;
  report_line(3, " -------- --------- -------- ---------");
  report_line(1, "Grand Totals");
  report_line(0, "");
  report_amount_at(3, all.vat_received, 9);
  report_amount_at(12, all.net_received, 10);
  report_amount_at(22, all.vat_paid, 9);
  report_amount_at(31, all.net_paid, 10);
  report_amount_at(42, all.vat_received - all.vat_paid, 10);
  report_amount_at(53, all.net_received - all.net_paid, 10);
  report_line(3, " ======== ========= ========  ========");
  report_line(w4col_now(), ".");
  report_state.line_count += 5;
  report_finish();
}

}  // namespace

void vat_analysis_report() { run_report(vat_analysis_body); }
void vat_summary_report() { run_report(vat_summary_body); }
