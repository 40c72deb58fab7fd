// Tells a row hook whether it runs for a record the user has just abandoned.
//
// The browse and edit screen calls the row hook after a form is read (before
// the record is saved) and again whenever it draws a record. When a read is
// abandoned with Esc or Ctrl-Q the record is read back unchanged and drawn,
// and the hook runs for the draw with whatever the user had typed into the
// program's own entry variables (the gross amounts, "Calculate VAT?") still
// set. A hook that works those into the record buffer would change the very
// record the user abandoned, and the change would be written at the next move.
//
// While an AbandonWatch lives, every key read is noted; edit_abandoned() is
// true when the last key read was Esc or Ctrl-Q, which at a row hook can only
// mean the draw after an abandoned read (those keys never lead to a save).
// Watches do not nest; any key filter set before is kept and runs first.
#pragma once

class AbandonWatch {
 public:
  AbandonWatch();
  ~AbandonWatch();
  AbandonWatch(const AbandonWatch&) = delete;
  AbandonWatch& operator=(const AbandonWatch&) = delete;
};

bool edit_abandoned();
