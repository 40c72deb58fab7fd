// `books check`: verifies the books in the current directory.
//
// For each table: the file is there, the engine opens it, its fields are those
// of the book definition, and its length agrees with its record count. For
// each index: the tree is sound (engine::NdxFile::check), its key expression,
// key type, key length and unique flag are the books' definition of it (see
// books_index_definition.h), it lists every record exactly once, in key order,
// each under the key its stored expression gives for that record. It keeps
// nothing per record or entry while the books are sound (a fingerprint of
// each index is compared; see books_check.cpp).
//
// REQUIRES: the engine is started; no book table is open.
#pragma once

#include <string>
#include <vector>

struct books_fault {
  std::string file;  // "PLX33.NDX"
  std::string what;  // "record 12 is missing"
};

struct books_check_result {
  std::vector<books_fault> faults;  // empty when the books are sound
  long faults_left_out = 0;         // faults beyond the first few of each file
  long records = 0;                 // records in the three tables
};

books_check_result books_check();
