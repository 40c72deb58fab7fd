#include "data/program_main.h"

#include "engine/d4.h"
#include "platform/console.h"
#include "platform/standard_streams.h"
#include "toolkit/w4.h"

namespace {

// At the end of redirected input the console ends the program: nothing that
// the engine holds is lost.
void close_every_table() { d4close_every(); }

}  // namespace

int program_main(void (*start_up)()) {
  if (!standard_streams_open()) return 1;
  console_start();
  w4install_error_window();
  console_set_end_of_input_hook(close_every_table);
  start_up();
  return 0;
}
