// The entry variables that posting cash and multiple entry share, and the
// entry fields on them. They are program-wide and belong to no table: each
// dialogue resets them every time it shows its form, and builds its postings
// from them once the form has been read.
#pragma once

#include <string>

inline std::string cash_reference;      // 6 characters
inline long cashbook_number = 0;        // "Cashbook Number", "Cashbook/Account Number"
inline long ledger_account_number = 0;  // posting cash only
inline std::string cash_date;           // CCYYMMDD, eight blanks for no date
inline long cash_period = 0;            // posting cash only
inline std::string cash_details;        // 15 characters, posting cash only
inline double amount_received = 0.0;    // from the ledger account, into the cashbook
inline double amount_paid = 0.0;        // to the ledger account, out of the cashbook

inline constexpr const char* kReferencePicture = "XXXXXX";
inline constexpr const char* kDetailsPicture = "XXXXXXXXXXXXXXX";
inline constexpr const char* kDatePicture = "DD/MM/YY";

// Six, eight and fifteen blanks: an empty reference, date and details.
std::string blank_reference();
std::string blank_date();
std::string blank_details();

// Entry fields at (row, column) of the current window.
void entry_reference_field(int row, int column, std::string* reference);
void entry_details_field(int row, int column, std::string* details);
void entry_date_field(int row, int column, std::string* ccyymmdd);
// A long or integer field `width` characters wide.
void entry_long_field(int row, int column, long* value, int width);
void entry_int_field(int row, int column, int* value, int width);
