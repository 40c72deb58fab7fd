/*
 * Finds the name for an account or nominal number through find_name, then prints it as a heading
 * or keeps it in looked_up_name. The heading overloads without a number take it from the current
 * ledger record. Index and key field go in pairs: nam22 with account, nam23 with nominal_no.
 */
#include "reports/name_look_ups.h"

#include "data/book_handles.h"
#include "data/names_search.h"
#include "engine/d4.h"
#include "reports/report_text.h"
#include "toolkit/w4.h"

namespace {

constexpr int kStoredNameWidth = 15;  // ALLNAMES
constexpr int kNameArea = 20;

void look_up(long number, int index, int key_field) {
  std::string name;
  // A miss replaces the earlier result too, so no stale name remains.
  if (find_name(number, index, key_field, kStoredNameWidth, &name))
    looked_up_name = {number, name};
  else
    looked_up_name = {0, "Not Found"};
}

}  // namespace

void print_account_heading() { print_account_heading(f4as_int(book_handles.acc_no)); }

void print_account_heading(long account) {
  std::string name;
  if (find_name(account, book_handles.nam22, book_handles.account, kStoredNameWidth, &name)) {
    report_line(0, "");
    // Three wide from column 1 ends at column 3, leaving column 4 between number and name.
    report_int_at(1, account, 3);
    report_at(5, name.c_str());
  } else {
    report_line(1, "Account not found");
  }
}

void print_nominal_heading() { print_nominal_heading(f4as_int(book_handles.nl_no)); }

void print_nominal_heading(long nominal) {
  std::string name;
  if (find_name(nominal, book_handles.nam23, book_handles.nominal_no, kNameArea, &name)) {
    report_int_after(nominal, 3, 0);
    // The blank too is written, over whatever stood there.
    report_after((" " + name).c_str(), 0);
  } else {
    report_after(kNameNotFound, 0);
  }
}

void look_up_account_name(long number) {
  look_up(number, book_handles.nam22, book_handles.account);
}

void look_up_nominal_name(long number) {
  look_up(number, book_handles.nam23, book_handles.nominal_no);
}
