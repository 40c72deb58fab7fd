// Start-up and the two ways out of the extrarep program.
#pragma once

// Opens the books as extrarep does: ledger indexes attached in the order
// PLX32, PLX33, PLX34, PLX35 (VAT code order controls), the names table first
// opened without its lock and locked when opened again. The engine must have
// been started. False when a table, index or field could not be opened or
// resolved (the engine has shown its error window).
bool open_extra_books();

// The program's entry: starts the engine with extrarep's capacities, clears
// the screen, opens the books and runs the extra reports menu. Ends the
// program: status 0 when the menu is left with Esc or Ctrl-C (tables closed,
// no farewell), status 1 when the books cannot be opened. Never returns.
[[noreturn]] void extra_start_up();

// Action of "Q Quit Extra reports Menu": clears the screen, closes every
// table, clears the console, leaves "bye" on its third line and ends with
// status 0.
[[noreturn]] void extra_quit();
