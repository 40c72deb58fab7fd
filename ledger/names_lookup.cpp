/*
 * Turns the account and nominal numbers of the current ledger record into names, for display
 * beside a form or as a heading at the cursor. Both uses go through find_name, which switches to
 * the names table for the search and back to the ledger table whether or not the number was found.
 */
#include "ledger/names_lookup.h"

#include <string>

#include "engine/d4.h"
#include "data/book_handles.h"
#include "toolkit/w4.h"

namespace {

constexpr int kNameWidth = 20;

// Finds `number` through `index`; the name padded or cut to 20 characters,
// or nothing when no names record carries that number.
bool find_name(long number, int index, int key_field, std::string* name) {
  d4pick_table(book_handles.names_table);
  i4make_current(index);
  d4find_number(static_cast<double>(number));
  const bool found = f4as_int(key_field) == number;
  if (found) {
    *name = f4as_text(book_handles.allnames);
    // The padding blanks out the rest of the area, so a short name leaves no tail of a longer one
    // shown before.
    name->resize(kNameWidth, ' ');
  }
  // The name has to be copied before this switch, while the names record found is still the
  // selected one.
  d4pick_table(book_handles.ledger_table);
  return found;
}

void show_name(int row, long number, int index, int key_field) {
  std::string name;
  if (find_name(number, index, key_field, &name))
    w4chars_at(row, 50, name.c_str(), kNameWidth);
  else
    w4text_at(row, 50, kNameNotFound);
}

}  // namespace

int name_display_hook(int, int) {
  const long account = f4as_int(book_handles.acc_no);
  const long nominal = f4as_int(book_handles.nl_no);
  show_name(3, account, book_handles.nam22, book_handles.account);
  show_name(12, nominal, book_handles.nam23, book_handles.nominal_no);
  return 0;
}

void print_nominal_heading() {
  const long nominal = f4as_int(book_handles.nl_no);
  const int row = w4row_now();
  const int column = w4col_now();
  std::string name;
  if (find_name(nominal, book_handles.nam23, book_handles.nominal_no, &name)) {
    w4long_at(row, column, nominal, 3);
    // From column 10 the number takes columns 10 to 12, a blank column 13 and the name columns 14
    // to 33.
    w4chars_at(row, column + 3, (" " + name).c_str(), kNameWidth + 1);
  } else {
    w4text_at(row, column, kNameNotFound);
  }
}
