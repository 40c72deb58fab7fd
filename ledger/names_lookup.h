// Names beside numbers: the account's and the nominal code's names on the
// entry forms, and the nominal heading of the nominal ledger reports.
//
// A look-up never moves the ledger table: it selects the names table, makes
// NAM22 (by account) or NAM23 (by nominal code) controlling, finds the
// number, and selects the ledger table again. A number is found only when
// the record the search stops at carries that very number.
#pragma once

// " Not found ????     ": 20 characters, so that it covers a name shown before.
inline constexpr const char* kNameNotFound = " Not found ????     ";

// Row hook of the entry forms: writes the name of the record's ACC_NO at
// (3, 50) and of its NL_NO at (12, 50) of the current window, each in a
// 20-character area. The arguments are not used.
int name_display_hook(int window, int row);
// Writes the current ledger record's NL_NO (3 wide) and, one blank after it,
// its name in 20 characters at the current position; or the not-found text.
void print_nominal_heading();
