// The small books the ledger report tests print: six names and eleven
// postings over the accounts 0, 1 (the bank), 99 (no names record), 100
// (a customer), 500 (a supplier whose open items sum to a few
// 1e-15, a nil balance) and 999 (reconciled only), with reconciled and open
// items, nominal 0 and a name without an account.
#pragma once

#include "tests/reports/report_fixture.h"

namespace report_test {

inline void add_small_books() {
  add_names({
      {"Bank Account", 1, 0, {"Lloyds Bank", "High Street", "", ""}},
      {"Smith & Co", 100, 0, {"1 Mill Lane", "Barford", "Kent", "BA1 2CD"}},
      {"Jones Supplies", 500, 0, {"Unit 4", "Trade Park", "", ""}},
      {"Sales", 0, 1},
      {"Purchases", 0, 200},
      {"Contra Account", 999, 880},
  });
  add_postings({
      {"J001", 0, "19930301", 3, "Opening journal", 0, 10.00, 0, 0, 0, 200, 0},
      {"S001", 100, "19930105", 1, "Invoice 1", 5, 100.00, 17.50, 0, 0, 1, 0},
      {"R001", 100, "19930120", 1, "Cheque", 0, 0, 0, 117.50, 0, 1, 2},
      {"S002", 100, "19930210", 2, "Invoice 2", 5, 50.00, 8.75, 0, 0, 1, 0},
      {"R001", 1, "19930120", 1, "Smith & Co", 0, 117.50, 0, 0, 0, 100, 2},
      {"C001", 1, "19930125", 1, "Jones Supplies", 0, 0, 0, 47.10, 0, 500, 0},
      {"P001", 500, "19930111", 1, "Paper", 1, 0, 0, 40.00, 7.30, 200, 0},
      {"C001", 500, "19930125", 1, "Cheque", 0, 47.10, 0, 0, 0, 200, 0},
      {"D001", 500, "19930131", 1, "Discount", 0, 0.20, 0, 0, 0, 200, 0},
      {"M001", 99, "19930215", 2, "Petty cash", 0, 0, 0, 10.00, 0, 200, 0},
      {"X001", 999, "19930228", 2, "Contra", 0, 0, 0, 25.00, 0, 880, 3},
  });
}

// The owner's name and address of the printed forms.
inline Settings owner_settings() {
  Settings s;
  s.your_name = "Plaxon Traders";
  s.address = {"1 High Street", "Lowtown", "Midshire", "LT1 2AB"};
  return s;
}

}  // namespace report_test
