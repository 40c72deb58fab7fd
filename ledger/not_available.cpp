/*
 * Swaps the menu for a notice, then removes the window beneath.
 */
#include "ledger/not_available.h"

#include "toolkit/w4.h"

void item_not_available() {
  w4take_down(-1);
  w4dispose(-1);
  w4notice(" Message ", {kNotAvailable});
  w4take_down(-1);
  w4dispose(-1);
}
