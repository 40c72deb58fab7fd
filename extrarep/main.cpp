// The extrarep program: the extra reports (monthly aged analyses, VAT on the
// cash basis, the profit and loss account and balance sheet) on the books in
// the current directory. Takes no arguments, reads no environment or
// configuration file, and changes nothing but the options record.
#include "engine/d4.h"
#include "extrarep/start_up.h"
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
  extra_start_up();
}
