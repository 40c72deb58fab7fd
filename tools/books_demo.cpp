/*
 * Builds a set of demo books in the current directory: it creates empty books, then fills the
 * options, the names and the postings through the engine. Each table is opened with its indexes,
 * filled and closed before the next one is opened. That order matters, because the calls that find
 * fields and write records name no table. The first step that fails ends the run.
 */
#include "tools/books_demo.h"

#include "data/book_files.h"
#include "engine/d4.h"
#include "tools/books_demo_ledger.h"
#include "tools/books_posting_writer.h"

namespace {

// Opens a table with every index of its definition attached.
bool open_with_indexes(const std::string& name, std::string* error) {
  const book_table* table = book_table_named(name);
  if (table == nullptr || d4open_table(name.c_str()) < 0) {
    *error = name + ".DBF: cannot open";
    return false;
  }
  for (const book_index& index : table->indexes) {
    if (i4attach(index.name.c_str()) < 0) {
      *error = index.name + ".NDX: cannot open";
      return false;
    }
  }
  return true;
}

bool put_text(const char* field, const std::string& text) {
  const int handle = f4ref(field);
  return handle >= 0 && f4put_text(handle, text.c_str()) >= 0;
}

bool put_number(const char* field, double value) {
  const int handle = f4ref(field);
  return handle >= 0 && f4put_double(handle, value) >= 0;
}

bool fill_options(std::string* error) {
  if (!open_with_indexes("OPTION2", error)) return false;
  // The options record is expected to exist already: it is found by the number 1 and rewritten,
  // not added. Each later step hangs on ok, so a missing record or field means nothing is written.
  bool ok = d4find_number(1.0) == r4success;
  ok = ok && put_text("YOURN", "Fenwick Joinery") && put_text("ADD1", "Unit 4 Mill Yard") &&
       put_text("ADD2", "Tanner Street") && put_text("ADD3", "Ludlow") &&
       put_text("ADD4", "Shropshire SY8 1AA") && put_number("FROM_ACC", 1) &&
       put_number("TO_ACC", 999) && put_number("FROM_PER", 1) && put_number("TO_PER", 6) &&
       put_number("PRADD", 1) && put_number("PAUSE", 0) && put_text("VATNO", "GB 284 1937 55");
  ok = ok && d4write_record() >= 0;
  if (!ok) *error = "OPTION2.DBF: cannot write the options record";
  // The close stands first in the expression so that it runs even when ok is false.
  return d4close_table() >= 0 && ok;
}

bool add_names(long postings, std::string* error) {
  if (!open_with_indexes("NAMES2", error)) return false;
  const char* lines[] = {"NADD1", "NADD2", "NADD3", "NADD4"};
  bool ok = true;
  for (const demo_name& name : demo_names(postings)) {
    d4blank_record();
    // Plain assignment is enough, since a failure in the record before has already left the loop.
    ok = put_text("ALLNAMES", name.name);
    for (int i = 0; i < 4; ++i) ok = ok && put_text(lines[i], name.lines[i]);
    ok = ok && put_number("ACCOUNT", name.account) && put_number("NOMINAL_NO", name.nominal);
    ok = ok && d4add_record() >= 0;
    if (!ok) {
      *error = "NAMES2.DBF: cannot add the name " + name.name;
      break;
    }
  }
  return d4close_table() >= 0 && ok;
}

bool add_postings(long postings, std::string* error) {
  if (!open_with_indexes("PLAXON3", error)) return false;
  posting_fields fields;
  // The fields are resolved once for the whole run, not again for each posting.
  bool ok = posting_fields_resolve(&fields);
  if (!ok) *error = "PLAXON3.DBF: fields missing";
  demo_ledger ledger(postings);
  demo_posting posting;
  long made = 0;
  // Each posting is appended before the next is made, so even a run of millions never holds the
  // full list in memory.
  while (ok && ledger.next(&posting)) {
    ++made;
    if (posting_append(fields, posting) < 0) {
      *error = "PLAXON3.DBF: cannot add posting " + std::to_string(made);
      ok = false;
    }
  }
  return d4close_table() >= 0 && ok;
}

}  // namespace

bool make_demo_books(long postings, std::string* error) {
  // Zero is kept as it is and gives books with options and names but no postings.
  if (postings < 0) postings = kDemoSmallPostings;
  std::string reason;
  if (!create_new_books(&reason)) {
    *error = reason;
    return false;
  }
  if (!fill_options(&reason) || !add_names(postings, &reason) ||
      !add_postings(postings, &reason)) {
    *error = reason;
    return false;
  }
  return true;
}
