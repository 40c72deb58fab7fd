/*
 * Lays out the aged analyses: column headings and rules, the line's balance, and the period
 * buckets summed into columns. The reports add each group's buckets through add_to_periods, then
 * print a balance with either the group's or the section's buckets. Printer and screen share one
 * set of buckets but group them differently, so the headings and the column spans must change
 * together. Amounts stay exact in aged_state and become doubles, by its scale, only when printed.
 */
#include "extrarep/aged_periods.h"

#include <string>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "reports/report_frame.h"
#include "reports/report_text.h"
#include "toolkit/w4.h"

namespace {

constexpr int kPeriodWidth = 6;
constexpr int kBalanceWidth = 7;
constexpr int kDebitColumn = 22, kCreditColumn = 30, kFirstPeriodColumn = 38;

// The buckets each printed column sums, in column order.
struct ColumnSpan {
  int first, last;
};
// Both ends of a span are included. Each table covers buckets 0 to 13 once, so printer and screen
// columns add up to the same total.
constexpr ColumnSpan kPrinterColumns[] = {{0, 1}, {2, 2},   {3, 3},   {4, 4},
                                          {5, 5}, {6, 6},   {7, 7},   {8, 8},
                                          {9, 9}, {10, 10}, {11, 11}, {12, 13}};
constexpr ColumnSpan kScreenColumns[] = {{0, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 13}};

struct HeadingTexts {
  const char* printer;
  const char* screen;
};
constexpr HeadingTexts kNumberedNames{
    "  NO NAME              Dr      Cr    Per0/1 Per2   Per3   Per4   Per5   Per6  ",
    "  NO NAME              Dr      Cr    Per0/2 Per3/4 Per5/6 Per7/8 Pr9/10 P11/12"};
constexpr HeadingTexts kVatCodes{
    "VATNO VATrec/pay'able Dr      Cr    Per0/1 Per2   Per3   Per4   Per5   Per6  ",
    "VATNO VATrec/pay'able Dr      Cr    Per0/2 Per3/4 Per5/6 Per7/8 Pr9/10 P11/12"};
constexpr const char* kPrinterHeadingTail = "Per7   Per8   Per9   Per10  Per11  Per12+";
constexpr const char* kHeadingRule =
    "---- --------------- ------- ------- ------ ------ ------ ------ ------ ------ ";
constexpr const char* kPrinterHeadingRuleTail = "------ ------ ------ ------ ------ ------";
// The space between rule and tail sits in the tail here, but at the end of the rule in
// kHeadingRule.
constexpr const char* kClosingRule =
    "---- --------------- ------- ------- ------ ------ ------ ------ ------ ------";
constexpr const char* kPrinterClosingRuleTail = " ------ ------ ------ ------ ------ ------";

template <size_t N>
void print_columns(const ColumnSpan (&columns)[N], const PeriodBuckets& buckets) {
  int column = kFirstPeriodColumn;
  for (const ColumnSpan& span : columns) {
    ExactAmount sum;
    // Summed exactly and converted once: the screen's span {3, 4} prints buckets 3 and 4 as one
    // amount under Per3/4.
    for (int b = span.first; b <= span.last; ++b) sum.add(buckets[static_cast<size_t>(b)]);
    report_amount_at(column, sum.value(aged_state.scale), kPeriodWidth, 0);
    // The next column follows from where the cursor stands after the amount, not from a fixed
    // position.
    column = w4col_now() + 1;
  }
}

}  // namespace

void add_to_periods(const PeriodBuckets& amounts) {
  add_buckets(&aged_state.period_buckets, amounts);
  add_buckets(&aged_state.section_buckets, amounts);
}

void print_balance_and_periods(double balance, const PeriodBuckets& buckets) {
  // The sign picks the column: 50 or zero goes at 22, -50 at 30.
  report_amount_at(balance >= 0 ? kDebitColumn : kCreditColumn, balance, kBalanceWidth, 0);
  if (report_to_printer())
    print_columns(kPrinterColumns, buckets);
  else if (report_to_screen())
    print_columns(kScreenColumns, buckets);
}

void aged_column_headings(AgedHeadings first_words) {
  const HeadingTexts& texts = first_words == AgedHeadings::vat_codes ? kVatCodes : kNumberedNames;
  if (report_to_printer()) {
    report_line(1, texts.printer);
    report_after(kPrinterHeadingTail, 0);
  }
  if (report_to_screen()) report_line(1, texts.screen);
  report_line(1, kHeadingRule);
  if (report_to_printer()) report_after(kPrinterHeadingRuleTail, 0);
  report_state.line_count += 5;
}

void aged_closing_rule() {
  report_line(1, kClosingRule);
  report_state.line_count += 1;
  if (report_to_printer()) report_after(kPrinterClosingRuleTail, 0);
}

void aged_nominal_heading(long key) {
  d4open_table("NAMES2");
  i4make_current(book_handles.nam23);
  d4find_number(static_cast<double>(key));
  const std::string name = f4as_text(book_handles.allnames);
  const long nominal = f4as_int(book_handles.nominal_no);
  // The result of the find is not looked at; comparing the record's own number with the key tells
  // whether the code was found.
  if (key - nominal != 0) {
    report_line(1, " Not found ???? ???");
  } else {
    report_line(1, "");
    report_int_at(1, nominal, 3);
    report_chars_at(w4col_now() + 1, name.c_str(), 15);
  }
  // The callers go on with the ledger, so NAMES2 must not stay selected.
  d4open_table("PLAXON3");
}
