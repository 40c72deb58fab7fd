// Names beside account and nominal numbers in the balance reports.
//
// Each look-up selects the names table, finds the number through NAM22 (by
// account) or NAM23 (by nominal code), and selects the ledger table again;
// the ledger's position is left as it was.
#pragma once

#include <string>

// The number and name of the last account or nominal code looked up.
struct LookedUpName {
  long number = 0;
  std::string name;
};
inline LookedUpName looked_up_name;

// The current ledger record's ACC_NO: the names record's ACCOUNT (as stored)
// at column 1 of the next line and its ALLNAMES (as stored) at column 5, or
// "Account not found" at column 1. The line count is not changed.
void print_account_heading();

// Finds `number` and keeps the record found in looked_up_name; a record whose
// number is more than 0.001 away from it gives the number 0 and "Not Found".
// Nothing is printed.
void look_up_account_name(long number);
void look_up_nominal_name(long number);
