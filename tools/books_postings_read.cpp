/*
 * Turns book tables into plain values: books_open_tables checks and opens them, books_each_posting
 * hands ledger rows to a callback, and books_read_names fills two maps. Each reader opens its
 * table by name, resolves its field handles before reading any record, then goes from record 1 to
 * the last. Failures come back as false with the reason in error.
 */
#include "tools/books_postings_read.h"

#include <cctype>

#include "data/book_files.h"
#include "engine/d4.h"
#include "tools/books_posting_writer.h"
#include "tools/books_session.h"

namespace {

std::string trimmed(const char* text) {
  std::string s = text != nullptr ? text : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Writes into the row's own string, so its storage can serve again for the next record, where
// trimmed builds a new one.
void assign_trimmed(std::string* out, const char* text) {
  out->assign(text != nullptr ? text : "");
  while (!out->empty() && out->back() == ' ') out->pop_back();
}

}  // namespace

bool books_open_tables(const std::vector<std::string>& tables, std::string* error) {
  if (book_files_present().empty()) {
    *error = "no books here: none of the eleven book files (" + book_file_names().front() +
             ", ...) is in this folder";
    return false;
  }
  const std::vector<std::string> present = book_files_present();
  for (const std::string& table : tables) {
    bool found = false;
    for (const std::string& name : present) {
      std::string upper;
      for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // Only the name on disk is put in upper case, so callers must pass upper-case table names:
      // "plaxon3" would match nothing.
      found = found || upper == table + ".DBF";
    }
    if (!found) {
      *error = table + ".DBF is missing";
      return false;
    }
    EngineErrorCatcher errors;
    if (d4open_table(table.c_str()) < 0) {
      *error = table + ".DBF cannot be opened: " + EngineErrorCatcher::last();
      return false;
    }
  }
  return true;
}

// Works on the digits alone, without floating point. "-3.5" gives 3 pounds, then 5 and a padding
// zero for 50 pence: -350. Blank text gives 0, and digits past the second decimal are dropped, not
// rounded.
long long pence_of(const char* text) {
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  // The sign is kept apart and applied last: in "-0.50" the pounds are zero and could not carry
  // it.
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long long pounds = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) pounds = pounds * 10 + (*p++ - '0');
  long long pence = 0;
  if (*p == '.') {
    ++p;
    for (int i = 0; i < 2; ++i) {
      pence *= 10;
      if (std::isdigit(static_cast<unsigned char>(*p))) pence += *p++ - '0';
    }
  }
  const long long value = pounds * 100 + pence;
  return negative ? -value : value;
}

// Rows reach take as they are read, so on false the callback may already have had the earlier
// ones, and what it built from them is incomplete.
bool books_each_posting(const std::function<void(const posting_row&)>& take, std::string* error) {
  EngineErrorCatcher errors;
  if (d4open_table("PLAXON3") < 0) {
    *error = "PLAXON3.DBF cannot be opened: " + EngineErrorCatcher::last();
    return false;
  }
  posting_fields f;
  if (!posting_fields_resolve(&f)) {
    *error = "PLAXON3.DBF lacks a field of the ledger: " + EngineErrorCatcher::last();
    return false;
  }
  i4make_current(-1);
  const long count = d4record_count();
  posting_row row;
  for (long n = 1; n <= count; ++n) {
    if (d4goto_record(n) < 0) {
      *error = "PLAXON3.DBF: record " + std::to_string(n) + " cannot be read: " +
               EngineErrorCatcher::last();
      return false;
    }
    row.record = n;
    row.deleted = d4is_deleted();
    assign_trimmed(&row.reference, f4as_text(f.cashref2));
    assign_trimmed(&row.date, f4as_text(f.date));
    assign_trimmed(&row.details, f4as_text(f.details));
    row.account = static_cast<int>(f4as_int(f.acc_no));
    row.period = static_cast<int>(f4as_int(f.period));
    row.vat_code = static_cast<int>(f4as_int(f.vat_code));
    row.nominal = static_cast<int>(f4as_int(f.nl_no));
    row.reconciled = static_cast<int>(f4as_int(f.bank_rec));
    // Amounts are taken as text, not as a double, so that 117.50 becomes exactly 11750.
    row.net_received = pence_of(f4as_text(f.netrecd));
    row.vat_received = pence_of(f4as_text(f.vatrecd));
    row.net_paid = pence_of(f4as_text(f.netpaid));
    row.vat_paid = pence_of(f4as_text(f.vatpaid));
    take(row);
  }
  return true;
}

bool books_read_names(book_names* names, std::string* error) {
  EngineErrorCatcher errors;
  if (d4open_table("NAMES2") < 0) {
    *error = "NAMES2.DBF cannot be opened: " + EngineErrorCatcher::last();
    return false;
  }
  const int name = f4ref("ALLNAMES"), account = f4ref("ACCOUNT"), nominal = f4ref("NOMINAL_NO");
  if (name < 0 || account < 0 || nominal < 0) {
    *error = "NAMES2.DBF lacks a field of the names: " + EngineErrorCatcher::last();
    return false;
  }
  i4make_current(-1);
  const long count = d4record_count();
  for (long n = 1; n <= count; ++n) {
    if (d4goto_record(n) < 0) {
      *error = "NAMES2.DBF: record " + std::to_string(n) + " cannot be read";
      return false;
    }
    const std::string text = trimmed(f4as_text(name));
    const int a = static_cast<int>(f4as_int(account));
    const int m = static_cast<int>(f4as_int(nominal));
    // emplace leaves an existing key alone, which makes the first record win: if records 3 and 9
    // both hold account 12, the name from record 3 stays. One record may fill both maps.
    if (a != 0) names->accounts.emplace(a, text);
    if (m != 0) names->nominals.emplace(m, text);
  }
  return true;
}
