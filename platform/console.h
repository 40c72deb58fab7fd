// Where keys come from and where the screen goes, chosen once per run.
//
//   terminal    standard input is a terminal: raw keys decoded from the
//               terminal's sequences; the screen drawn on it.
//   redirected  standard input is not a terminal: keys are its bytes, DOS
//               style (0 then the scan code for an extended key). The screen is
//               drawn on the controlling terminal if there is one, else kept in
//               memory only.
//   scripted    tests: keys from a script, the screen read back from memory
//               (scripted_console.h).
//
// At the end of redirected input the console runs the end-of-input hook (the
// programs close their tables there), writes a one-line message to standard
// error and ends the program with status 2.
#pragma once

enum class ConsoleMode { none, terminal, redirected, scripted };

// Starts the console from the process's standard streams. Idempotent.
void console_start();
// Restores the terminal (also done at exit and on fatal signals). Idempotent.
void console_stop();
ConsoleMode console_mode();
// Brings whatever shows the screen up to date with video memory.
void console_refresh();
void console_set_end_of_input_hook(void (*hook)());
