// The ledger program: day-to-day entry, browsing, housekeeping and the ledger
// reports on the books in the current directory. Takes no arguments and reads
// no environment or configuration file.
#include "engine/d4.h"
#include "ledger/start_up.h"
#include "platform/console.h"
#include "platform/standard_streams.h"
#include "toolkit/w4.h"

namespace {

// At the end of redirected input the console ends the program: nothing that
// the engine holds is lost.
void close_every_table() { d4close_every(); }

}  // namespace

int main() {
  if (!standard_streams_open()) return 1;
  console_start();
  w4install_error_window();
  console_set_end_of_input_hook(close_every_table);
  start_up();
}
