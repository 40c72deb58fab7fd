// The demo business: a joinery workshop run by a sole trader, its names and a
// stream of believable postings (invoices, credit notes, receipts, payments,
// cashbook expenses, transfers) over the periods 1 to 6.
//
// The stream is deterministic: the same count and seed give the same postings
// on every machine. Cash moves in pairs (ledger posting then cashbook posting,
// both with the contra code of the ledger account's band), so a pair is never
// split: the stream makes exactly the count asked for.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct demo_posting {
  std::string reference;  // CASHREF2, at most 6 characters
  int account = 0;        // ACC_NO
  std::string date;       // DATE, CCYYMMDD
  int period = 0;         // PERIOD
  std::string details;    // DETAILS, at most 15 characters
  int vat_code = 0;       // VAT_CODE
  double net_received = 0, vat_received = 0, net_paid = 0, vat_paid = 0;
  int nominal = 0;        // NL_NO
  int reconciled = 0;     // BANK_REC: 0 outstanding, else the period it cleared
};

struct demo_name {
  std::string name;                  // ALLNAMES, at most 15 characters
  std::array<std::string, 4> lines;  // NADD1 .. NADD4
  int account = 0;                   // ACCOUNT (0: names only a nominal code)
  int nominal = 0;                   // NOMINAL_NO (0: names only an account)
};

constexpr uint64_t kDemoSeed = 0x504c41584f4e;  // any fixed value will do
constexpr long kDemoSmallPostings = 180;       // the usual small set

// Whether a ledger of `postings` gets accounts across the whole bands (and a
// name for each) rather than the workshop's own dozen customers.
bool demo_is_large(long postings);

// Names of the cashbooks, customers, suppliers and nominal codes.
std::vector<demo_name> demo_names(long postings);

class demo_ledger {
 public:
  demo_ledger(long postings, uint64_t seed = kDemoSeed);
  // Fills *out with the next posting; false when all have been made.
  bool next(demo_posting* out);

 private:
  uint32_t random(uint32_t below);  // 0 .. below-1
  double pounds(int low, int high); // a whole-penny amount in [low, high)
  int customer();
  int supplier();
  void make_transaction();
  void push(demo_posting posting);
  demo_posting start(const char* prefix, int* counter, int account, const std::string& details);

  long total_;
  long made_ = 0;
  uint64_t state_;
  int invoices_ = 0, credits_ = 0, receipts_ = 0, payments_ = 0, cheques_ = 0, cash_ = 0,
      cash_sales_ = 0, purchases_ = 0, transfers_ = 0;
  // Invoices not yet paid, oldest first: receipts and payments mostly settle
  // them, so that the ledger accounts tend towards nil as they would.
  struct open_item {
    int account;
    double gross;
    std::string reference;
  };
  std::deque<open_item> open_sales_, open_purchases_;
  void remember(std::deque<open_item>* items, const demo_posting& invoice, double gross);
  std::vector<demo_posting> queue_;  // postings of the current transaction, in order
  size_t queue_next_ = 0;
};
