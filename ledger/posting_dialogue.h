// What the posting dialogues (posting cash, multiple entry) share: their
// yes/no questions and the way one turn of a dialogue leads to the next.
#pragma once

// What follows the questions of one turn.
enum class DialogueTurn {
  fresh_form,  // "more entries": the form again, with reset variables
  same_form,   // the postings could not be written: the form again as typed
  done,        // no more entries: back to the menu
};

// A message box with `title`, an empty line and `line`; any key but "n" and
// "N" means yes.
bool answered_yes(const char* title, const char* line);

// The closing question ("Do you want to post more entries ..."): on no the
// form's fields are released; either way the form is taken down and
// disposed of.
DialogueTurn ask_for_more(const char* title, const char* line);

// Takes down and disposes of the current window.
void take_down_current();
