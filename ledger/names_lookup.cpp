#include "ledger/names_lookup.h"

#include <string>

#include "data/book_handles.h"
#include "data/names_search.h"
#include "engine/d4.h"
#include "toolkit/w4.h"

namespace {

constexpr int kNameWidth = 20;

void show_name(int row, long number, int index, int key_field) {
  std::string name;
  if (find_name(number, index, key_field, kNameWidth, &name))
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
