/*
 * Drives a posting dialogue as a loop over DialogueTurn values: each turn shows and reads the
 * form, and the answer from `confirm` decides whether the next starts blank, keeps what was typed
 * or ends the loop.
 */
#include "ledger/posting_dialogue.h"

#include "toolkit/g4.h"
#include "toolkit/w4.h"

namespace {

// A message box with `title`, an empty line and `line`.
bool answered_yes(const char* title, const char* line) {
  const int key = w4notice(title, {"", line});
  return key != 'n' && key != 'N';
}

}  // namespace

void run_posting_dialogue(void (*reset)(), void (*read_form)(), DialogueTurn (*confirm)()) {
  for (DialogueTurn turn = DialogueTurn::fresh_form; turn != DialogueTurn::done; turn = confirm()) {
    if (turn == DialogueTurn::fresh_form) reset();
    // After same_form this removes the old form, which confirm_postings leaves standing when it
    // returns early.
    take_down_current();
    read_form();
  }
}

DialogueTurn confirm_postings(const char* post_title, const char* more_title,
                              std::vector<LedgerPosting> (*postings)()) {
  if (answered_yes(post_title, "Yes or No? Enter Y  or N ! ")) {
    // The postings are built only after a yes, from the entry variables as they then stand.
    if (!append_postings(postings())) return DialogueTurn::same_form;
    g4drop_fields(1);
  }
  const bool more = answered_yes(more_title, "Yes or No? Enter Y or N !");
  if (!more) g4drop_fields(1);
  take_down_current();
  return more ? DialogueTurn::fresh_form : DialogueTurn::done;
}

void take_down_current() {
  w4take_down(-1);
  w4dispose(-1);
}
