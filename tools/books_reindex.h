// `books reindex`: rebuilds every index of the books in the current directory
// from the key expression stored in it. An index file that is missing
// altogether is made afresh from the book definition; one that the engine
// cannot open is reported and left as it is.
//
// REQUIRES: the engine is started; no book table is open.
#pragma once

#include <string>
#include <vector>

#include "tools/books_check.h"

struct books_reindex_result {
  std::vector<books_fault> faults;  // what could not be rebuilt
  std::vector<std::string> notes;   // what was done beyond rebuilding
};

books_reindex_result books_reindex();
