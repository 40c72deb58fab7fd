// Names beside numbers: the account's and the nominal code's names on the
// entry forms.
//
// A look-up never moves the ledger table: it selects the names table, makes
// NAM22 (by account) or NAM23 (by nominal code) controlling, finds the
// number, and selects the ledger table again. A number is found only when
// the record the search stops at carries that very number.
#pragma once

#include "data/names_search.h"

// Row hook of the entry forms: writes the name of the record's ACC_NO at
// (3, 50) and of its NL_NO at (12, 50) of the current window, each in a
// 20-character area. The arguments are not used.
int name_display_hook(int window, int row);
