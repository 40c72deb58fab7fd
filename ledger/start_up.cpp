/*
 * Runs the ledger from engine start to exit. start_up opens the books, installs the report texts
 * and then hands control to the menus. open_books gathers the handles in a local BookHandles and
 * copies it to the shared book_handles only once every step has succeeded. quit_program closes the
 * tables itself, because std::exit does not return to start_up.
 */
#include "ledger/start_up.h"

#include <cstdlib>
#include <initializer_list>

#include "data/options_record.h"
#include "engine/d4.h"
#include "data/book_handles.h"
#include "ledger/menu_loop.h"
#include "ledger/report_texts.h"
#include "platform/dos_handles.h"
#include "toolkit/w4.h"

namespace {

constexpr int kBooksUnusable = 1;

// Indexes attached before a failure are not detached here; start_up closes everything when
// open_books fails.
bool attach_all(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (i4attach(name) < 0) return false;
  return true;
}

// Pairs a field name with the BookHandles member that receives its handle, so one loop can fill
// different members.
struct NamedHandle {
  const char* name;
  int BookHandles::*handle;
};

// Stores through the member pointer: {"DATE", &BookHandles::date} sets h.date. open_books calls it
// right after opening the table the names belong to.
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

bool open_books() {
  BookHandles h;

  if (d4open_table("OPTION2") < 0 || !attach_all({"OPT2"})) return false;
  if (!resolve_options_fields()) return false;
  h.options = options_handles;

  // Each newly attached index becomes controlling: reference order (PLX32)
  // is left in charge of the ledger.
  if (d4open_table("PLAXON3") < 0 || !attach_all({"PLX33", "PLX34", "PLX35", "PLX32"}))
    return false;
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

  if (d4open_table("NAMES2") < 0 || !attach_all({"NAM21", "NAM22", "NAM23"})) return false;
  if (!resolve(h, {{"ALLNAMES", &BookHandles::allnames},
                   {"ACCOUNT", &BookHandles::account},
                   {"NOMINAL_NO", &BookHandles::nominal_no},
                   {"NADD1", &BookHandles::nadd1},
                   {"NADD2", &BookHandles::nadd2},
                   {"NADD3", &BookHandles::nadd3},
                   {"NADD4", &BookHandles::nadd4}}))
    return false;

  // This second pass only records table and index handles. NAMES2 comes last so that it is the
  // table left selected.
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

void start_up() {
  d4engine_start();
  w4wipe(-1);
  if (!open_books()) {
    // Every later screen relies on all eleven files and 43 fields: after the
    // engine's message there is nothing sensible to run.
    d4close_every();
    // Must not return: control would fall through to the menus with the tables closed.
    w4leave_program(kBooksUnusable);
  }
  use_ledger_report_texts();
  run_menus();
  d4close_every();
  w4leave_program(0);
}

void quit_program() {
  w4wipe(-1);
  d4close_every();
  // sizeof counts the terminating null, so 8 - 1 = 7 bytes are written. With redirected output
  // dos_write holds them until dos_clear_console writes them out.
  static constexpr char kBye[] = "\r\nbye\r\n";
  dos_write(kHandleStdout, kBye, sizeof kBye - 1);
  dos_clear_console();
  std::exit(0);
}
