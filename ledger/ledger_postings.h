// Postings built by the posting dialogues and appended to the ledger table
// together: all of a dialogue's postings go in, or none of them does.
#pragma once

#include <span>
#include <string>

// One record of PLAXON3, every field given.
struct LedgerPosting {
  std::string reference;  // CASHREF2
  long account = 0;       // ACC_NO
  std::string date;       // DATE, CCYYMMDD or blanks
  long period = 0;        // PERIOD
  std::string details;    // DETAILS
  long vat_code = 0;      // VAT_CODE
  double net_received = 0.0, vat_received = 0.0;  // NETRECD, VATRECD
  double net_paid = 0.0, vat_paid = 0.0;          // NETPAID, VATPAID
  long nominal = 0;       // NL_NO
  long reconciled = 0;    // BANK_REC
};

// Selects the ledger table and appends the postings in order, each with its
// keys in all four ledger indexes. Should one of them not go in (a value too
// large for its field, a failed write; the engine's error window has said
// which), the ones before it are taken out again, so that the table and its
// indexes are as they were, and false is returned.
bool append_postings(std::span<const LedgerPosting> postings);
