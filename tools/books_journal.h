// `books journal`: the ledger as a plain-text accounting journal in the form
// that hledger and ledger-cli read.
//
// One transaction per posting, in record order, dated by the posting's DATE
// and described by its reference and details, with its period, VAT code,
// reconciliation period and record number as tags. Its lines:
//
//   the account posted, under "Cashbook", "Sales ledger" or "Purchase ledger"
//     by its number's band, named from the names table; the amount is the
//     posting's balance, net received + VAT received - net paid - VAT paid;
//   the nominal code, under "Nominal": net paid - net received (the nominal
//     side sees a payment as a debit, as the trial balance does);
//   the VAT, under "VAT:Paid:Code N" (VAT paid) and "VAT:Received:Code N"
//     (less the VAT received), kept apart as the trial balance keeps them.
//
// So each transaction balances, an account's balance is the one the account
// balances report gives, and a nominal's balance is its debit (or, negative,
// its credit) in the trial balance.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/books_postings_read.h"

// Appends one posting's transaction to `out`. `account_label` and
// `nominal_label` are the account names the journal uses for its numbers.
void journal_append_posting(const posting_row& row, const std::string& account_label,
                            const std::string& nominal_label, std::string* out);
// The journal's account names for an account or a nominal number.
std::string journal_account_label(int account, const book_names& names);
std::string journal_nominal_label(int nominal, const book_names& names);

int books_journal_command(const std::vector<std::string>& words, std::ostream& out,
                          std::ostream& err);
extern const char* const kJournalHelp;
