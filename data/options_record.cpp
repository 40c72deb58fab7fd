/*
 * Resolves the fields of the options record into shared handles and keeps the VAT rates in memory.
 * resolve_options_fields has to succeed first, because load_vat_rates reads through those handles;
 * vat_rate_of then answers from the array without touching the table.
 */
#include "data/options_record.h"

#include "engine/d4.h"

namespace {

constexpr const char* kOptionsTable = "OPTION2";
constexpr const char* kOptionsIndex = "OPT2";

}  // namespace

bool resolve_options_fields() {
  OptionsFieldHandles h;
  auto ref = [](const char* name, int* out) {
    *out = f4ref(name);
    return *out >= 0;
  };
  static constexpr const char* kReportNumbers[] = {"FROM_ACC", "TO_ACC", "FROM_PER", "TO_PER",
                                                   "PAGE"};
  static constexpr const char* kAddress[] = {"ADD1", "ADD2", "ADD3", "ADD4"};
  static constexpr const char* kVat[] = {"VAT1", "VAT2", "VAT3", "VAT4", "VAT5",
                                         "VAT6", "VAT7", "VAT8", "VAT9"};
  if (!ref("OPTION", &h.option)) return false;
  for (size_t i = 0; i < h.report_numbers.size(); ++i)
    if (!ref(kReportNumbers[i], &h.report_numbers[i])) return false;
  if (!ref("PAUSE", &h.pause) || !ref("REPTYPE", &h.reptype) || !ref("YOURN", &h.yourn))
    return false;
  for (size_t i = 0; i < h.address.size(); ++i)
    if (!ref(kAddress[i], &h.address[i])) return false;
  if (!ref("PRADD", &h.pradd)) return false;
  for (size_t i = 0; i < h.vat.size(); ++i)
    if (!ref(kVat[i], &h.vat[i])) return false;
  if (!ref("VATNO", &h.vatno)) return false;
  // Published only once all 24 fields are resolved, so a failure part way leaves options_handles
  // as it was.
  options_handles = h;
  return true;
}

void load_vat_rates() {
  d4open_table(kOptionsTable);
  i4make_current(i4find_open(kOptionsIndex));
  // Only the record keyed 1 is the options record: a failed find may leave
  // the table on another record (a second entry typed with OPTION 2), whose
  // rates must not be used.
  const bool found = d4find_number(1.0) == r4success;
  // Cleared before the early return, so a failed find cannot leave rates from a previous load in
  // use.
  vat_rates.fill(0.0);
  if (!found) return;
  for (int code = 1; code <= 9; ++code) {
    // Codes count from 1 and handles from 0: code 5 reads vat[4], which is VAT5.
    const int field = options_handles.vat[code - 1];
    vat_rates[code] = field >= 0 ? f4as_double(field) : 0.0;
  }
}

double vat_rate_of(long code) {
  // Checked before the cast, which would turn a negative code into a huge index.
  if (code < 1 || code > 9) return 0.0;
  return vat_rates[static_cast<size_t>(code)];
}
