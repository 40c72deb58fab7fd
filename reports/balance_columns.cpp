/*
 * Prints the body lines and the foot of a two-column balance report. Lines are counted in
 * report_state as they are printed, and the caller's column totals grow line by line until the
 * foot prints them.
 */
#include "reports/balance_columns.h"

#include "reports/name_look_ups.h"
#include "reports/report_frame.h"
#include "reports/report_text.h"

void print_looked_up_line(int name_width, int column, double amount, double* column_total) {
  ++report_state.line_count;
  report_line(1, "");
  report_int_at(1, looked_up_name.number, 3);
  report_chars_at(5, looked_up_name.name.c_str(), name_width);
  report_amount_at(column, amount);
  *column_total += amount;
}

void print_column_totals(const ColumnTotals& columns) {
  report_line(kDebitColumn, " --------- --------- ");
  // Counted before the page check, so that the check takes in the line just printed.
  ++report_state.line_count;
  page_check();
  report_line(1, "Totals");
  report_amount_at(kDebitColumn, columns.debit);
  report_amount_at(kCreditColumn, columns.credit);
  report_state.line_count += 2;
  page_check();
  report_line(kDebitColumn, " ========= ========= ");
  ++report_state.line_count;
  page_check();
  report_finish();
}
