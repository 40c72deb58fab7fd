// Names beside account and nominal numbers in the ledger reports.
//
// Each look-up selects the names table, finds the number through NAM22 (by
// account) or NAM23 (by nominal code), and selects the ledger table again;
// the ledger's position is left as it was. None changes line_count.
#pragma once

#include <string>

// The number and name of the last account or nominal code looked up.
struct LookedUpName {
  long number = 0;
  std::string name;
};
inline LookedUpName looked_up_name;

// The current ledger record's ACC_NO: the names record's ACCOUNT (3 wide) at
// column 1 of the next line and its ALLNAMES (15 characters) at column 5, or
// "Account not found" at column 1.
void print_account_heading();
// The same for the account `account`.
void print_account_heading(long account);

// The current ledger record's NL_NO (3 wide) at the current position and,
// one blank after it, its name in 20 characters; or " Not found ????     ".
void print_nominal_heading();
// The same for the nominal code `nominal`.
void print_nominal_heading(long nominal);

// Finds `number` and keeps what was found in looked_up_name; a number that no
// names record carries gives the number 0 and the name "Not Found". Nothing
// is printed.
void look_up_account_name(long number);
void look_up_nominal_name(long number);
