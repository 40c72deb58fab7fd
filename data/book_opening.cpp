#include "data/book_opening.h"

#include <initializer_list>

#include "data/book_handles.h"
#include "data/options_record.h"
#include "engine/d4.h"

namespace {

bool attach_all(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (i4attach(name) < 0) return false;
  return true;
}

struct NamedHandle {
  const char* name;
  int BookHandles::*handle;
};

bool resolve(BookHandles& h, std::initializer_list<NamedHandle> fields) {
  for (const NamedHandle& f : fields) {
    h.*(f.handle) = f4ref(f.name);
    if (h.*(f.handle) < 0) return false;
  }
  return true;
}

// Reselects a table that is already open and keeps its handle; attaching an
// open index only returns its handle and leaves the controlling one alone.
bool keep(int* table, const char* name) {
  *table = d4open_table(name);
  return *table >= 0;
}

bool keep_index(int* index, const char* name) {
  *index = i4attach(name);
  return *index >= 0;
}

}  // namespace

bool open_books_in_order(const BookOpeningOrder& order) {
  BookHandles h;

  if (d4open_table("OPTION2") < 0 || !attach_all({"OPT2"})) return false;
  if (!resolve_options_fields()) return false;
  h.options = options_handles;

  // Each newly attached index becomes controlling: the last one is left in
  // charge of the ledger.
  if (d4open_table("PLAXON3") < 0) return false;
  for (const char* index : order.ledger_indexes)
    if (i4attach(index) < 0) return false;
  if (!resolve(h, {{"CASHREF2", &BookHandles::cashref2},
                   {"ACC_NO", &BookHandles::acc_no},
                   {"DATE", &BookHandles::date},
                   {"PERIOD", &BookHandles::period},
                   {"DETAILS", &BookHandles::details},
                   {"VAT_CODE", &BookHandles::vat_code},
                   {"NETRECD", &BookHandles::netrecd},
                   {"VATRECD", &BookHandles::vatrecd},
                   {"NETPAID", &BookHandles::netpaid},
                   {"VATPAID", &BookHandles::vatpaid},
                   {"NL_NO", &BookHandles::nl_no},
                   {"BANK_REC", &BookHandles::bank_rec}}))
    return false;

  // Opened without its lock first, the names table takes it when it is
  // opened again below, like the other two.
  const int names = order.names_unlocked_first ? d4open_table_unlocked("NAMES2")
                                               : d4open_table("NAMES2");
  if (names < 0 || !attach_all({"NAM21", "NAM22", "NAM23"})) return false;
  if (!resolve(h, {{"ALLNAMES", &BookHandles::allnames},
                   {"ACCOUNT", &BookHandles::account},
                   {"NOMINAL_NO", &BookHandles::nominal_no},
                   {"NADD1", &BookHandles::nadd1},
                   {"NADD2", &BookHandles::nadd2},
                   {"NADD3", &BookHandles::nadd3},
                   {"NADD4", &BookHandles::nadd4}}))
    return false;

  if (!keep(&h.options_table, "OPTION2") || !keep_index(&h.opt2, "OPT2")) return false;
  if (!keep(&h.ledger_table, "PLAXON3") || !keep_index(&h.plx32, "PLX32") ||
      !keep_index(&h.plx33, "PLX33") || !keep_index(&h.plx34, "PLX34") ||
      !keep_index(&h.plx35, "PLX35"))
    return false;
  if (!keep(&h.names_table, "NAMES2") || !keep_index(&h.nam21, "NAM21") ||
      !keep_index(&h.nam22, "NAM22") || !keep_index(&h.nam23, "NAM23"))
    return false;

  book_handles = h;
  return true;
}

