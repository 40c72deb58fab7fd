#include "ledger/start_up.h"

#include <cstdlib>

#include "data/book_opening.h"
#include "engine/d4.h"
#include "data/book_handles.h"
#include "ledger/menu_loop.h"
#include "ledger/report_texts.h"
#include "platform/dos_handles.h"
#include "toolkit/w4.h"

namespace {

constexpr int kBooksUnusable = 1;

}  // namespace

bool open_books() { return open_books_in_order({{"PLX33", "PLX34", "PLX35", "PLX32"}, false}); }

void start_up() {
  d4engine_start();
  w4wipe(-1);
  if (!open_books()) {
    // Every later screen relies on all eleven files and 43 fields: after the
    // engine's message there is nothing sensible to run.
    d4close_every();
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
  static constexpr char kBye[] = "\r\nbye\r\n";
  dos_write(kHandleStdout, kBye, sizeof kBye - 1);
  dos_clear_console();
  std::exit(0);
}
