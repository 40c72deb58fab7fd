// What the posting dialogues (posting cash, multiple entry) share: their
// yes/no questions, and the way one turn of a dialogue leads to the next.
#pragma once

#include <vector>

#include "ledger/ledger_postings.h"

// What follows the questions of one turn.
enum class DialogueTurn {
  fresh_form,  // "more entries": the form again, with reset variables
  same_form,   // the postings could not be written: the form again as typed
  done,        // no more entries: back to the menu
};

// Turn after turn until no more entries are wanted: takes down the current
// window, resets the entry variables (for a fresh form only), shows and
// reads the form (`read_form`), then asks (`confirm`).
void run_posting_dialogue(void (*reset)(), void (*read_form)(), DialogueTurn (*confirm)());

// The questions of one turn. `post_title` ("Do you want to post entries"):
// on yes the postings are appended, all or none, and the form's fields
// released; should they not go in, the form is read again as typed. Then
// `more_title`: on no the fields are released; either way the form is taken
// down and disposed of. Any key but "n" and "N" means yes.
DialogueTurn confirm_postings(const char* post_title, const char* more_title,
                              std::vector<LedgerPosting> (*postings)());

// Takes down and disposes of the current window.
void take_down_current();
