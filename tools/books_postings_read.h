// Reading a set of books in the current directory for the commands that take
// the books elsewhere (the VAT return, the journal): the tables opened under
// their locks, so that a program at work on the books makes the command
// refuse rather than read a record half written, and every posting handed
// over in record order with its amounts in whole pence.
//
// Records marked for deletion are handed over too, flagged: until a pack
// removes them they count in every report, and so they count here.
//
// REQUIRES: the engine is started.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// Opens the named tables ("PLAXON3", "NAMES2") with their whole-file locks.
// False with a reason: no book files at all, a table missing, a table the
// engine cannot open or that another program holds.
bool books_open_tables(const std::vector<std::string>& tables, std::string* error);

struct posting_row {
  long record = 0;
  bool deleted = false;
  std::string reference, date, details;  // as stored, trailing blanks cut
  int account = 0, period = 0, vat_code = 0, nominal = 0, reconciled = 0;
  long long net_received = 0, vat_received = 0, net_paid = 0, vat_paid = 0;  // pence
};

// Walks PLAXON3 (opened by books_open_tables) in record order. The row is
// reused from one call to the next. False with a reason when a record cannot
// be read.
bool books_each_posting(const std::function<void(const posting_row&)>& take, std::string* error);

// An amount field's text ("  117.50", "-3.5", blank) in whole pence.
long long pence_of(const char* text);

struct book_names {
  std::map<int, std::string> accounts, nominals;  // as stored, trailing blanks cut
};
// The names of NAMES2 (opened by books_open_tables): for each account and
// nominal number the first record in record order that names it. Number 0
// names nothing (a record with ACCOUNT 0 names only a nominal code).
bool books_read_names(book_names* names, std::string* error);
