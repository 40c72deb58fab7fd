// The postings of PLAXON3 written as a plain-text accounting journal, for
// hledger and ledger-cli to read: each posting a transaction of two legs,
// its amount (NETRECD + VATRECD - NETPAID - VATPAID) to the account and the
// balancing amount to its nominal code. `balance` of either program then
// gives the balance of each account, as the engine's sum per account does.
#pragma once

#include <string>

namespace suite {

// Reads the books in `books` through the engine; false when they cannot be
// read or the file cannot be written. *postings gets the count written.
bool write_journal(const std::string& books, const std::string& path, long* postings);

}  // namespace suite
