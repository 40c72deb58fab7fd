// The book files: the three tables and eight indexes that make up a set of
// books, defined once, field by field, with each index's key expression.
//
// Everything that creates or checks books (the books tool, test fixtures)
// takes the structures from here. The tables are dBASE III PLUS files in the
// current directory; the engine must be started before create_new_books.
#pragma once

#include <string>
#include <vector>

#include "engine/d4.h"

struct book_index {
  std::string name;        // file name without extension: "PLX33"
  std::string expression;  // key expression written into the .NDX file
  char key_type = 'N';     // what the programs rely on: 'N' found by number, 'C' text
};

struct book_table {
  std::string name;                 // file name without extension: "PLAXON3"
  std::vector<d4field_def> fields;  // in table order
  std::vector<book_index> indexes;  // in opening order
};

// OPTION2, PLAXON3, NAMES2, in that order.
const std::vector<book_table>& book_tables();
// The table of that name (upper case, no extension), or nullptr.
const book_table* book_table_named(const std::string& name);
// Bytes of one record: the deletion flag plus every field's width.
int book_record_length(const book_table& table);
// The eleven file names ("OPTION2.DBF", "OPT2.NDX", ...), tables first.
std::vector<std::string> book_file_names();
// Names (as found on disk) of the book files present in the current
// directory, matched without regard to case.
std::vector<std::string> book_files_present();

// Creates the eleven files in the current directory, with one options record
// (OPTION 1, PAGE 23, REPTYPE 0, VAT1 and VAT5 17.50), and closes them again.
// Refuses, touching nothing, when any of the eleven is already there.
// Returns false with a reason in *error (when error is not null).
bool create_new_books(std::string* error);
