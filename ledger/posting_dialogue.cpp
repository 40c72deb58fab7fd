#include "ledger/posting_dialogue.h"

#include "toolkit/g4.h"
#include "toolkit/w4.h"

bool answered_yes(const char* title, const char* line) {
  const int key = w4notice(title, {"", line});
  return key != 'n' && key != 'N';
}

DialogueTurn ask_for_more(const char* title, const char* line) {
  const bool more = answered_yes(title, line);
  if (!more) g4drop_fields(1);
  take_down_current();
  return more ? DialogueTurn::fresh_form : DialogueTurn::done;
}

void take_down_current() {
  w4take_down(-1);
  w4dispose(-1);
}
