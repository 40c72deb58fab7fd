/*
 * Chains a key filter for the life of a watch and keeps the last key seen; the destructor puts the
 * earlier filter back.
 */
#include "ledger/abandoned_edit.h"

#include "platform/keyboard.h"

namespace {

kbd_filter earlier_filter = nullptr;
int last_key = 0;

int note_key(int key) {
  if (earlier_filter != nullptr) key = earlier_filter(key);
  // A 0 leaves the key noted before it standing.
  if (key != 0) last_key = key;
  return key;
}

}  // namespace

AbandonWatch::AbandonWatch() {
  last_key = 0;
  earlier_filter = kbd_set_filter(note_key);
}

AbandonWatch::~AbandonWatch() {
  kbd_set_filter(earlier_filter);
  earlier_filter = nullptr;
  last_key = 0;
}

bool edit_abandoned() { return last_key == key::esc || last_key == key::ctrl_q; }
