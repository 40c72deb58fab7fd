// `books reindex`: rebuilds every index of the books in the current directory
// from the key expression stored in it. An index file that is missing, that
// does not open (a damaged header or root), or whose key expression, type,
// length or unique flag differ from the books' definition is made anew from
// the definition. Books that cannot be written are reported and left alone.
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
