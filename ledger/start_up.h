// Start-up and shutdown of the ledger program.
#pragma once

// Opens the three tables with their eleven index files and resolves the 43
// fields into book_handles, in the order the program has always used, so
// that at the end the controlling indexes are OPT2, PLX32 and NAM23 and the
// names table is selected. The engine must have been started. Stops at the
// first table, index or field that cannot be opened or resolved (the engine
// has shown its error window) and returns false.
bool open_books();

// The program's entry: starts the engine, clears the screen, opens the books
// and runs the menus. Ends the program: status 0 when the main menu is left
// with Esc or Ctrl-C (tables closed, no "bye"), status 1 when the books cannot
// be opened. Never returns.
[[noreturn]] void start_up();

// Action of "Q Quit": clears the screen, closes every table, writes "bye" to
// the standard output, clears the console and ends with status 0.
[[noreturn]] void quit_program();
