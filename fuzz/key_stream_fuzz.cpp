// Fuzzes the ledger program's screens with random keys (fuzz/key_stream_
// session.h): the menus run from the main menu, and when the keys run out or
// the program ends, `books check` must find the books sound: whatever the
// user does at the keyboard, nothing the program writes may leave a table
// and its indexes apart.
#include <cstdint>
#include <cstdlib>

#include "engine/d4.h"
#include "fuzz/key_stream_session.h"
#include "ledger/menu_loop.h"
#include "ledger/start_up.h"

namespace {

bool start_ledger() {
  d4engine_start();
  return open_books();
}

void run_ledger() { run_menus(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!run_key_stream({"key_stream_fuzz", start_ledger, run_ledger}, data, size)) std::abort();
  return 0;
}
