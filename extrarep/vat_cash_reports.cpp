#include "extrarep/vat_cash_reports.h"

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "data/book_handles.h"
#include "extrarep/group_figures.h"
#include "engine/d4.h"
#include "reports/index_listing.h"
#include "reports/ledger_scan.h"
#include "reports/line_text.h"
#include "reports/report_frame.h"
#include "reports/report_text.h"
#include "reports/taken_record.h"
#include "reports/vat_transaction_line.h"
#include "reports/vat_transaction_walk.h"
#include "toolkit/g4.h"
#include "toolkit/w4.h"

namespace {

constexpr int kLastCashbook = 99;

constexpr const char* kReconciliationNote =
    "The reconciliation field should represent the accounting period received";
constexpr const char* kFirstHeading =
    "V CASHREF DATE    PER  DETAILS       PD VATRECD-  --RECD-- VATPAID   --PAID--";
constexpr const char* kGroupHeading =
    "V CASHREF DATE    PER  DETAILS       PD VATRECD- --RECD--  VATPAID  --PAID--";
constexpr const char* kHeadingRule =
    "- ------ -------- -- --------------- -- -------- --------- -------- ----------";
constexpr const char* kAmountsRule = "-------- --------- -------- ----------";
constexpr const char* kAmountsDoubleRule = "======== ========= ======== ==========";

void count_line() { report_state.line_count += 1; }

void line_counted(int column, const char* text) {
  report_line(column, text);
  count_line();
}

// The four amounts of a transaction or a total on the current line, in the
// analysis's columns.
void analysis_amounts(const MoneyColumns& m) {
  report_amount_at(40, m.vat_received, 9);
  report_amount_at(49, m.net_received, 10);
  report_amount_at(59, m.vat_paid, 9);
  report_amount_at(69, m.net_paid, 10);
}

using CashFields = VatLineFields;

bool in_range(long value, int low, int high) { return value >= low && value <= high; }

// in_cash_period for a record read straight from the file.
bool record_in_cash_period(const LedgerScanFields& f, const unsigned char* record) {
  const ReportSettings& s = report_state.settings;
  const long account = d4scan_int(f.acc_no, record);
  const long period = d4scan_int(account <= kLastCashbook ? f.period : f.bank_rec, record);
  return in_range(period, s.from_period, s.to_period);
}

void group_closing_block() {
  line_counted(41, kAmountsRule);
  report_line(1, "");
  analysis_amounts(report_state.account_totals);
  count_line();
  line_counted(41, kAmountsRule);
}

// "From Period " and "To Period " with the report's period range.
void period_range_line() {
  const ReportSettings& s = report_state.settings;
  report_line(1, "From Period ");
  report_int_after(s.from_period, 2, 0);
  report_at(21, "To Period ");
  report_int_after(s.to_period, 2, 0);
}

// A closing "..." (or ".") on the next line where the last rule ended.
void closing_dots(const char* dots) { report_line(w4col_now(), dots); }

void reset_state() {
  report_state.account_totals = {};
  report_state.report_totals = {};
  report_state.line_count = 1;
  report_state.previous_number = 0;
  report_state.group_count = 0;
}

// The ledger as a walk through PLX35 leaves it selected.
void select_ledger_in_vat_order() { select_ledger_by(book_handles.plx35); }

// The records taken of one value of VAT_CODE, summed exactly, with the code
// as the first of them stores it.
struct CodeSums {
  double key = 0;
  long code = 0;  // the value as f4as_int reads it
  ExactMoney money;
  std::string shown;
  bool used = false;

  void add(const CodeSums& more) {
    if (!used) *this = more;
    else money.add(more.money);
  }
};

// One part of the pass: the usual codes (0 to 9, a code being one digit) by
// number, any other value by value.
struct CodeSumsPart {
  static constexpr long kUsualCodes = 10;
  std::array<CodeSums, kUsualCodes> usual;
  std::map<double, CodeSums> other;

  CodeSums& at(double key, const d4scan_field& vat_code, const unsigned char* record) {
    const bool is_usual = key >= 0 && key < double(kUsualCodes) && key == double(long(key));
    CodeSums& sums = is_usual ? usual[size_t(key)] : other[key];
    if (!sums.used) {
      sums.used = true;
      sums.key = key;
      sums.code = is_usual ? long(key) : d4scan_int(vat_code, record);
      sums.shown = stored_text(vat_code, record);
    }
    return sums;
  }
};

// The money of each value of VAT_CODE over the records `take(record)`
// takes, in PLX35's order: by value, as f4as_double reads it (equal values
// are one group of the walk).
template <class Take>
std::vector<CodeSums> sums_in_vat_order(const LedgerScanFields& f, Take take) {
  const auto parts = scan_ledger<CodeSumsPart>([&](CodeSumsPart& p, const unsigned char* record,
                                                   long) {
    if (!take(record)) return;
    p.at(d4scan_double(f.vat_code, record), f.vat_code, record).money.add(record_money(f, record));
  });
  std::map<double, CodeSums> merged;
  for (const CodeSumsPart& p : parts) {
    for (const CodeSums& sums : p.usual)
      if (sums.used) merged[sums.key].add(sums);
    for (const auto& [key, sums] : p.other) merged[key].add(sums);
  }
  std::vector<CodeSums> out;
  out.reserve(merged.size());
  for (auto& [key, sums] : merged) out.push_back(std::move(sums));
  return out;
}

}  // namespace

bool in_cash_period() {
  const ReportSettings& s = report_state.settings;
  const long account = f4as_int(book_handles.acc_no);
  const long period = f4as_int(account <= kLastCashbook ? book_handles.period : book_handles.bank_rec);
  return in_range(period, s.from_period, s.to_period);
}

void vat_cash_analysis_report() {
  reset_state();
  report_prologue(1, 0, 23, 79);
  report_start_dated();
  const ReportSettings& s = report_state.settings;

  line_counted(w4col_now(), " VAT Analysis by bank payment or receipt");
  period_range_line();
  count_line();
  report_line(1, "From VAT Code No");
  report_int_after(s.from_account, 3);
  count_line();
  report_after("To VAT Code No");
  report_int_after(s.to_account, 3);
  line_counted(1, kReconciliationNote);
  line_counted(1, kFirstHeading);
  line_counted(1, kHeadingRule);

  // The transactions of the codes and periods asked for, and the ledger
  // items not settled yet (whatever their VAT code and period), both in
  // PLX35's order.
  const CashFields f;
  select_ledger_in_vat_order();
  bool taken_any = false;
  vat_transaction_lines(
      f,
      [&](const unsigned char* record) {
        return in_range(d4scan_int(f.ledger.vat_code, record), s.from_account, s.to_account) &&
               record_in_cash_period(f.ledger, record);
      },
      [&](int code, ListingLines<VatWalkLine>& lines) {
        if (taken_any && code != report_state.previous_number) {
          lines.flush();
          group_closing_block();
          line_counted(1, kGroupHeading);
          line_counted(1, kHeadingRule);
          report_state.account_totals = {};
        }
        report_state.previous_number = code;
        taken_any = true;
      });
  group_closing_block();
  line_counted(1, "Grand Totals");
  analysis_amounts(report_state.report_totals);
  line_counted(41, kAmountsDoubleRule);
  closing_dots("...");
  count_line();

  report_state.account_totals = {};
  report_state.report_totals = {};
  line_counted(1, "Outstanding Sales & Purchase Ledger transactions.");
  line_counted(1, "This helps reconcile VAT A/c for VAT Cash accounting purposes");
  line_counted(1, "This part of the report ignores cashbook items ie a/cs 0 to 99.");
  line_counted(1, kFirstHeading);
  line_counted(1, kHeadingRule);
  page_check();
  vat_transaction_lines(
      f,
      [&](const unsigned char* record) {
        return d4scan_int(f.ledger.acc_no, record) > kLastCashbook &&
               d4scan_int(f.ledger.bank_rec, record) == 0;
      },
      [](int, ListingLines<VatWalkLine>&) {});
  line_counted(41, kAmountsRule);
  line_counted(1, "Total outstanding items");
  analysis_amounts(report_state.report_totals);
  report_line(41, kAmountsDoubleRule);
  closing_dots("...");
  report_finish();
}

void vat_cash_summary_report() {
  reset_state();
  report_prologue(1, 0, 23, 79);
  report_start_dated();

  report_after(" VAT Summary", 0);
  period_range_line();
  line_counted(1, kReconciliationNote);
  report_line(1, "V  VATRECD- --RECD--  VATPAID  --PAID--   Net VAT  Net Cash");
  report_line(1, "-  -------- --------- -------- ---------  -------- ----------");

  // A group's line, or the grand totals, from column 3; the grand totals'
  // net VAT is one wider.
  auto summary_amounts = [](const MoneyColumns& m, int net_vat_width) {
    report_amount_at(3, m.vat_received, 9);
    report_amount_at(12, m.net_received, 10);
    report_amount_at(22, m.vat_paid, 9);
    report_amount_at(31, m.net_paid, 10);
    report_amount_at(w4col_now() + 1, m.vat_received - m.vat_paid, net_vat_width);
    report_amount_at(w4col_now() + 1, m.net_received - m.net_paid, 10);
  };

  // Each code's records summed exactly, in any order; the codes in PLX35's.
  const LedgerScanFields f = ledger_scan_fields();
  const std::vector<CodeSums> taken = sums_in_vat_order(
      f, [&f](const unsigned char* record) { return record_in_cash_period(f, record); });
  select_ledger_in_vat_order();
  bool group_open = false;
  ExactMoney code_totals, all;
  for (const CodeSums& key : taken) {
    if (!group_open || key.code != report_state.previous_number) {
      if (group_open) {
        summary_amounts(report_state.account_totals, 9);
        code_totals = {};
      }
      report_line(1, key.shown.c_str());
    }
    group_open = true;
    code_totals.add(key.money);
    all.add(key.money);
    report_state.account_totals = code_totals.value(f.scale);
    report_state.report_totals = all.value(f.scale);
    report_state.previous_number = static_cast<int>(key.code);
  }
  if (group_open) summary_amounts(report_state.account_totals, 9);
  report_line(3, " -------- --------- -------- ---------");
  report_line(1, "Grand Totals");
  report_line(3, "");
  summary_amounts(report_state.report_totals, 10);
  report_line(3, " ======== ========= ========  ========");
  closing_dots(".");
  report_finish();
}
