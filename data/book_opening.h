// Opening the books as a program's start-up does: OPTION2 with OPT2, PLAXON3
// with its four indexes, NAMES2 with NAM21 to NAM23, the 43 fields resolved
// into book_handles, and then every table and index opened again to keep its
// handle. At the end the controlling indexes are OPT2, the last ledger index
// attached and NAM23, and the names table is selected.
//
// REQUIRES: the engine started. Stops at the first table, index or field
// that cannot be opened or resolved (the engine has shown its error window)
// and returns false; book_handles is filled only on success.
#pragma once

#include <array>

struct BookOpeningOrder {
  std::array<const char*, 4> ledger_indexes;  // attach order; the last one controls
  bool names_unlocked_first;  // NAMES2 first opened without its lock, taken on reopening
};

bool open_books_in_order(const BookOpeningOrder& order);
