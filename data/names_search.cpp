/*
 * Looks up a number through an index and returns the matching name; on a miss *name is left
 * unchanged.
 */
#include "data/names_search.h"

#include "data/book_handles.h"
#include "engine/d4.h"

bool find_name(long number, int index, int key_field, int width, std::string* name) {
  d4pick_table(book_handles.names_table);
  i4make_current(index);
  d4find_number(static_cast<double>(number));
  // The record reached decides the result, since the find's own return value is ignored.
  const bool found = f4as_int(key_field) == number;
  if (found) {
    *name = f4as_text(book_handles.allnames);
    name->resize(static_cast<size_t>(width), ' ');
  }
  d4pick_table(book_handles.ledger_table);
  return found;
}
