/*
 * Browses and edits the names table through v4table_screen, which is given two routines:
 * names_list lays out the narrow list on the right and names_form the full record on the left.
 * Both bind their fields to the handles in book_handles, so the names table is opened and its
 * index made current before the screen starts.
 */
#include "ledger/names_screen.h"

#include "data/status_lines.h"
#include "engine/d4.h"
#include "data/book_handles.h"
#include "toolkit/g4.h"
#include "toolkit/v4.h"
#include "toolkit/w4.h"

namespace {

constexpr const char* kAccountBands =
    "NB.. 1 to 99 for cashbooks,100 to 499 Sales A/cs & 500 to 999 Purchases A/cs";

// One label and field of the edit form. The field is a pointer to a member of BookHandles, so the
// table can be constant while the handle itself is read from book_handles when the form is built.
struct NamesLine {
  int row;
  const char* label;
  int BookHandles::*field;
  const char* help;
};

constexpr NamesLine kNamesForm[] = {
    {2, "Account Number", &BookHandles::account, kAccountBands},
    {4, "Nominal Account No", &BookHandles::nominal_no, nullptr},
    {6, "Allnames ", &BookHandles::allnames, "This is used for Account and Nominal Names"},
    {7, "Address:-", &BookHandles::nadd1, "Enter address if needed."},
    {8, "Address:-", &BookHandles::nadd2, nullptr},
    {9, "Address:-", &BookHandles::nadd3, nullptr},
    {10, "Address:-", &BookHandles::nadd4, nullptr},
};

int names_window(int left, int right, const char* title) {
  const int window = w4box_new(1, left, 23, right);
  w4edge_chars(kDoubleBorder, attr::grey);
  w4heading(0, -1, title, attr::grey);
  w4keep_image();
  w4show(window);
  g4drop_fields(0);
  return window;
}

}  // namespace

void names_screen() {
  w4take_down(-1);
  w4dispose(-1);
  // Clears the row hook, so that one set for a ledger screen is not called while names are
  // browsed.
  v4row_hook(nullptr);
  d4open_table("NAMES2");
  i4make_current(i4attach("NAM21"));
  v4table_screen(names_list, names_form);
  w4take_down(-1);
  w4dispose(-1);
}

int names_list() {
  // Columns 51 to 79 lie clear of the edit form's 0 to 50, so the two windows fit side by side.
  names_window(51, 79, " Browse names  ");
  w4text_at(1, 1, "Allnames ");
  g4data_field(-1, 1, book_handles.allnames);
  g4sizes(0, 15);
  w4text_at(1, 19, "A/c");
  g4data_field(-1, 19, book_handles.account);
  w4text_at(1, 23, "Nom");
  g4data_field(-1, 23, book_handles.nominal_no);
  return w4make_current(-1);
}

int names_form() {
  names_window(0, 50, "Enter or modify data");
  show_date_time();
  for (const NamesLine& line : kNamesForm) {
    w4text_at(line.row, 1, line.label);
    g4data_field(line.row, 20, book_handles.*(line.field));
    // The help belongs to the field just added, and a row with a null help adds none.
    if (line.help) g4help_line(line.help);
  }
  w4text_at(12, 1, "SELECT INDEX to see Current names & Numbers");
  // Longer than the window: its end wraps onto row 15, which the next note
  // then writes over.
  w4text_at(14, 1, kAccountBands);
  w4text_at(15, 1, "& 500 to 999 Purchases A/cs");
  return w4make_current(-1);
}
