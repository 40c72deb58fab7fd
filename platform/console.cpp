// The console: picks where keys come from and where the screen goes, and
// ends the program at the end of redirected input.
#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/key_sources.h"
#include "platform/terminal.h"

namespace {

struct ConsoleState {
  ConsoleMode mode = ConsoleMode::none;
  bool stdout_redirected = false;
  void (*end_of_input_hook)() = nullptr;
  bool ending = false;
};

ConsoleState& state() {
  static ConsoleState s;
  return s;
}

}  // namespace

void console_start() {
  ConsoleState& s = state();
  if (s.mode != ConsoleMode::none) return;
  s.stdout_redirected = !::isatty(1);
  if (::isatty(0) && terminal_open(true)) {
    s.mode = ConsoleMode::terminal;
    return;
  }
  // Keys from the redirected bytes; the screen on the controlling terminal
  // when there is one, else in memory only.
  terminal_open(false);
  s.mode = ConsoleMode::redirected;
}

void console_stop() {
  terminal_close();
  ConsoleState& s = state();
  if (s.mode == ConsoleMode::terminal || s.mode == ConsoleMode::redirected) s.mode = ConsoleMode::none;
}

ConsoleMode console_mode() { return state().mode; }

void console_refresh() {
  if (state().mode != ConsoleMode::scripted && terminal_is_open()) terminal_draw();
}

void console_set_end_of_input_hook(void (*hook)()) { state().end_of_input_hook = hook; }

void console_enter_scripted() {
  terminal_close();
  state().mode = ConsoleMode::scripted;
}

void console_leave_scripted() {
  if (state().mode == ConsoleMode::scripted) state().mode = ConsoleMode::none;
}

bool console_stdout_redirected() { return state().stdout_redirected; }

void console_end_of_input() {
  ConsoleState& s = state();
  // A hook that itself reads a key lands here again: end at once.
  if (!s.ending) {
    s.ending = true;
    if (s.end_of_input_hook) s.end_of_input_hook();
  }
  console_stop();
  const char* name = program_invocation_short_name;
  std::fprintf(stderr, "%s: end of keyboard input\n", name ? name : "program");
  std::exit(2);
}
