#include "extrarep/start_up.h"

#include <cstdlib>

#include "data/book_opening.h"
#include "engine/d4.h"
#include "extrarep/report_texts.h"
#include "extrarep/reports_menu.h"
#include "platform/dos_handles.h"
#include "toolkit/w4.h"

namespace {

constexpr int kBooksUnusable = 1;

}  // namespace

bool open_extra_books() {
  return open_books_in_order({{"PLX32", "PLX33", "PLX34", "PLX35"}, true});
}

void extra_start_up() {
  // 3 tables, 8 index files, 50 index blocks, a 1000-byte expression buffer
  // and 200000 bytes of buffers.
  d4engine_start_sized(3, 8, 50, 1000, 200000);
  w4wipe(-1);
  if (!open_extra_books()) {
    // Every report relies on all eleven files and 43 fields: after the
    // engine's message there is nothing sensible to run.
    d4close_every();
    w4leave_program(kBooksUnusable);
  }
  use_extrarep_report_texts();
  extra_reports_menu();
  d4close_every();
  w4leave_program(0);
}

void extra_quit() {
  w4wipe(-1);
  d4close_every();
  // The console is cleared first, so that "bye" stands on its third line.
  dos_clear_console();
  static constexpr char kBye[] = "\r\n\r\nbye\r\n";
  dos_write(kHandleStdout, kBye, sizeof kBye - 1);
  std::exit(0);
}
