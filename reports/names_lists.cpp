// The names lists: the names table by name (NAM21), and by account number
// (NAM22) followed by nominal number (NAM23).
#include <initializer_list>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/report_frame.h"
#include "reports/report_text.h"

namespace {

// Counts one line at column 1 of the line `lines` below.
void heading_line(const char* text, int lines) {
  report_line(1, text, lines);
  ++report_state.line_count;
}

// Every names record in the order of `index`: ALLNAMES, ACCOUNT two blanks
// after it and NOMINAL_NO one blank after that, as stored; each line counted
// and followed by a page check. Every record is listed in each order, a name
// with no account (0) or no nominal number (0) included.
void list_names(int index) {
  const BookHandles& h = book_handles;
  d4pick_table(h.names_table);
  i4make_current(index);
  for (int r = d4first_record(); r == r4success; r = d4step(1)) {
    report_field_line(1, h.allnames);
    ++report_state.line_count;
    report_field_after(h.account, 2);
    report_field_after(h.nominal_no);
    page_check();
  }
}

struct Heading {
  const char* text;
  int lines;  // lines down from the one before
};

// The list: line_count 1, the prologue over 121 columns, the headings, then
// the names in each order in turn.
void names_report(std::initializer_list<Heading> headings, std::initializer_list<int> orders) {
  report_state.line_count = 1;
  report_prologue(0, 0, 23, 120);
  report_start();
  for (const Heading& h : headings) heading_line(h.text, h.lines);
  for (int index : orders) list_names(index);
  report_finish();
}

void names_by_name() {
  names_report({{" Names Under Name Order.", 1},
                {"=========================", 1},
                {" Names             A/C     NLNO", 1},
                {"===============================", 1}},
               {book_handles.nam21});
}

void names_by_number() {
  names_report({{" Names Under Number Order.", 1},
                {"=========================", 1},
                {" Names              A/C  NLNO", 2},
                {"-------------------------------", 1}},
               {book_handles.nam22, book_handles.nam23});
}

}  // namespace

void names_by_name_report() { run_report(names_by_name); }
void names_by_number_report() { run_report(names_by_number); }
