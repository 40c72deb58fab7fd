/*
 * Supplies blank values for the shared entry variables and wraps the toolkit's field calls, adding
 * the picture or width that goes with the kind of field.
 */
#include "ledger/cash_entry.h"

#include "toolkit/g4.h"

std::string blank_reference() { return std::string(6, ' '); }
// The length is that of CCYYMMDD as held in the variable; the DD/MM/YY picture is also eight
// characters but shows a different layout.
std::string blank_date() { return std::string(8, ' '); }
std::string blank_details() { return std::string(15, ' '); }

void entry_reference_field(int row, int column, std::string* reference) {
  g4text_field(row, column, reference);
  g4template(kReferencePicture);
}

void entry_details_field(int row, int column, std::string* details) {
  g4text_field(row, column, details);
  g4template(kDetailsPicture);
}

void entry_date_field(int row, int column, std::string* ccyymmdd) {
  g4date_field(row, column, ccyymmdd);
  g4template(kDatePicture);
}

void entry_long_field(int row, int column, long* value, int width) {
  g4long_field(row, column, value);
  g4sizes(width, width);
}

void entry_int_field(int row, int column, int* value, int width) {
  g4int_field(row, column, value);
  g4sizes(width, width);
}
