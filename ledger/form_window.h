// The window every entry form and posting dialogue of the ledger is built
// in, and the notes written on it.
#pragma once

#include <span>

// A line of text at column 1 of a form.
struct FormNote {
  int row;
  const char* text;
};

// Creates and shows a form window over rows 1 to 23, columns `left` to
// `right` (the whole width but the last column unless given): the double
// border and the title (centred on the border row) in grey, an image buffer,
// and fields kept after each reading (g4drop_fields(0)). It is the current
// window afterwards; its handle is returned. The title must outlive the
// window.
int show_form_window(const char* title, int left = 0, int right = 78);
void write_notes(std::span<const FormNote> notes);
