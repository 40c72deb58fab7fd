// The small books of the balance, nominal and VAT report tests: a cash book,
// customers 100 and 250 (250 without a names record), suppliers 500 and 999;
// nominal codes 10 and 20 with names, 30 without, the contra codes 880 and 881, and 0.
// Reconciled and open items; account 500 and nominal codes 0, 880 and 881
// balance to nothing; account 999's one journal has equal sides. Periods 1
// to 3, VAT codes 0, 1 and 5.
#pragma once

#include "tests/reports/report_fixture.h"

namespace report_test {

class BalanceBooksTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    add_balance_books();
  }

  static void add_balance_books() {
    add_names({{"Bank Account", 1, 0},
               {"Acme Ltd", 100, 0},
               {"Oak Supplies", 500, 0},
               {"Last Supplier", 999, 0},
               {"Sales", 0, 10},
               {"Purchases", 0, 20},
               {"Sales contra", 0, 880},
               {"Purchase contra", 0, 881}});
    add_postings({
        {"R001", 1, "19930110", 1, "Receipt Acme", 0, 117.50, 0, 0, 0, 880, 1},
        {"P001", 1, "19930115", 1, "Pay Oak", 0, 0, 0, 58.75, 0, 881, 0},
        {"I001", 100, "19930105", 1, "Invoice 1", 5, 100.00, 17.50, 0, 0, 10, 1},
        {"R001", 100, "19930110", 1, "Receipt", 0, 0, 0, 117.50, 0, 880, 1},
        {"I002", 100, "19930220", 2, "Invoice 2", 5, 40.00, 7.00, 0, 0, 10, 0},
        {"I003", 250, "19930301", 3, "No name acct", 5, 20.00, 3.50, 0, 0, 30, 2},
        {"B001", 500, "19930108", 1, "Oak bill", 1, 0, 0, 50.00, 8.75, 20, 1},
        {"P001", 500, "19930115", 1, "Pay Oak", 0, 58.75, 0, 0, 0, 881, 0},
        {"J001", 999, "19930228", 2, "Journal", 0, 5.00, 0, 5.00, 0, 0, 0},
    });
  }
};

// The settings most cases start from: the report as plain text on the
// console, the whole range.
inline Settings plain_text() {
  Settings s;
  s.report_type = 2;
  s.your_name = "Tarvo Joinery";
  return s;
}

// plain_text() with a report type, a page length and ranges.
inline Settings with(int report_type, int page, int from_account = 0, int to_account = 999,
                     int from_period = 0, int to_period = 99, int pause = 0) {
  Settings s = plain_text();
  s.report_type = report_type;
  s.page = page;
  s.from_account = from_account;
  s.to_account = to_account;
  s.from_period = from_period;
  s.to_period = to_period;
  s.pause = pause;
  return s;
}

}  // namespace report_test
