/*
 * Finds numbers in the names table and either prints the record found or keeps it in
 * looked_up_name. Every path goes through find_in_names, which leaves the names table selected, so
 * its callers select the ledger table again before they return.
 */
#include "reports/account_look_ups.h"

#include <cmath>

#include "engine/d4.h"
#include "data/book_handles.h"
#include "reports/report_text.h"

namespace {

// Leaves the names table on the record the search for `number` stops at.
void find_in_names(long number, int index) {
  d4pick_table(book_handles.names_table);
  i4make_current(index);
  d4find_number(static_cast<double>(number));
}

// The search may stop at a record with another number, so the number field is compared instead of
// relying on the search's result.
void look_up(long number, int index, int number_field) {
  find_in_names(number, index);
  const double found = f4as_double(number_field);
  if (std::fabs(found - static_cast<double>(number)) > 0.001) {
    looked_up_name = {0, "Not Found"};
  } else {
    looked_up_name = {static_cast<long>(found), f4as_text(book_handles.allnames)};
  }
  d4pick_table(book_handles.ledger_table);
}

}  // namespace

void print_account_heading() {
  // Read first, while the ledger record is still the one in hand.
  const long account = f4as_int(book_handles.acc_no);
  find_in_names(account, book_handles.nam22);
  if (f4as_int(book_handles.account) == account) {
    report_field_line(1, book_handles.account);
    report_at(5, f4as_text(book_handles.allnames));
  } else {
    report_line(1, "Account not found");
  }
  d4pick_table(book_handles.ledger_table);
}

void look_up_account_name(long number) { look_up(number, book_handles.nam22, book_handles.account); }

void look_up_nominal_name(long number) {
  look_up(number, book_handles.nam23, book_handles.nominal_no);
}
