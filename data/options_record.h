// The options record: the one record of OPTION2 whose OPTION is 1, with the
// report ranges, printing settings, the owner's name and address, the nine
// VAT rates and the VAT registration number.
//
// options_handles holds the field handles of the options table, resolved once
// by the program's start-up (resolve_options_fields, with OPTION2 selected)
// and then read-only. vat_rates holds the rates of VAT codes 1 to 9 in
// percent, indexed by the code; element 0 is code 0 and always 0.
#pragma once

#include <array>

struct OptionsFieldHandles {
  int option = -1;
  // FROM_ACC, TO_ACC, FROM_PER, TO_PER, PAGE: walked in this order by the
  // report frame.
  std::array<int, 5> report_numbers{-1, -1, -1, -1, -1};
  int pause = -1;
  int reptype = -1;
  int yourn = -1;
  std::array<int, 4> address{-1, -1, -1, -1};  // ADD1 to ADD4
  int pradd = -1;
  std::array<int, 9> vat{-1, -1, -1, -1, -1, -1, -1, -1, -1};  // VAT1 to VAT9
  int vatno = -1;
};

inline OptionsFieldHandles options_handles;

// Resolves the 24 options fields with f4ref on the selected table, in the
// order OPTION, FROM_ACC, TO_ACC, FROM_PER, TO_PER, PAGE, PAUSE, REPTYPE,
// YOURN, ADD1 to ADD4, PRADD, VAT1 to VAT9, VATNO. Stops at the first field
// the table lacks (the engine has already shown its error) and returns false.
bool resolve_options_fields();

inline std::array<double, 10> vat_rates{};

// Reads VAT1 to VAT9 of the options record into vat_rates. Without a record
// whose OPTION is 1 every rate is 0. Leaves the options table selected.
void load_vat_rates();

// The rate of a VAT code in percent: vat_rates[code] for 1 to 9, else 0.
double vat_rate_of(long code);
