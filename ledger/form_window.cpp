/*
 * Builds the framed window that an entry form is drawn on and leaves it current, so that the
 * fields and notes added next land in it.
 */
#include "ledger/form_window.h"

#include "toolkit/g4.h"
#include "toolkit/w4.h"

int show_form_window(const char* title, int left, int right) {
  const int window = w4box_new(1, left, 23, right);
  w4edge_chars(kDoubleBorder, attr::grey);
  w4heading(0, -1, title, attr::grey);
  w4keep_image();
  w4show(window);
  g4drop_fields(0);
  return window;
}

void write_notes(std::span<const FormNote> notes) {
  for (const FormNote& note : notes) w4text_at(note.row, 1, note.text);
}
