// Finding the name of an account or nominal number in the names table.
#pragma once

#include <string>

// " Not found ????     ": 20 characters, so that it covers a name shown before.
inline constexpr const char* kNameNotFound = " Not found ????     ";

// Selects the names table, makes `index` (NAM22 by account, NAM23 by
// nominal code) controlling and searches it for `number`; then selects the
// ledger table again. True when the record the search stops at carries that
// very number in `key_field`, with its ALLNAMES padded or cut to `width`.
// REQUIRES: book_handles filled.
bool find_name(long number, int index, int key_field, int width, std::string* name);
