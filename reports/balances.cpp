// Account Balances: every account with records, in three sections (cash
// books, sales, purchases), each with its totals, then the grand totals; and
// Selected Account Balances: the balance of each account of the range in a
// debit or credit column.
#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/balance_columns.h"
#include "reports/name_look_ups.h"
#include "reports/report_frame.h"
#include "reports/report_text.h"
#include "toolkit/w4.h"

namespace {

constexpr long kLastCashBook = 99;

// ---- Account Balances ------------------------------------------------------

struct AccountLine {
  long account = 0;
  double reconciled = 0;  // balance of the account's reconciled records
};

// Debit, credit and their difference at columns 30, 40 and 50 of the current line.
void debit_credit_balance(double debit, double credit) {
  report_amount_at(30, debit);
  report_amount_at(40, credit);
  report_amount_at(50, debit - credit);
}

// Completes the account's line on the line of its heading.
void complete_account_line(const AccountLine& line) {
  const MoneyColumns& t = report_state.account_totals;
  debit_credit_balance(t.debit(), t.credit());
  if (line.account > kLastCashBook && !balance_is_zero(line.reconciled))
    report_amount_at(62, line.reconciled);
}

void section_heading() {
  report_line(1, "Account Balances");
  report_line(1, "A/c   DETAILS                     DR       CR      BALANCE  RECONCILED?");
  report_line(1, "---- --------------------     --------- --------- --------- ----------");
  report_state.line_count += 3;
  report_state.account_totals = {};
  report_state.report_totals = {};
  page_check();
}

// One section: the records from the current one up to the first whose
// account exceeds `last_account`. Returns the section's totals.
MoneyColumns balances_section(long last_account, bool* first_of_report) {
  section_heading();
  AccountLine line;
  bool first_of_section = true;
  for (; !d4at_end(); d4step(1)) {
    const long account = f4as_int(book_handles.acc_no);
    if (account > last_account) break;
    if (first_of_section) {
      if (*first_of_report) report_line(0, "");
      print_account_heading();
      line.reconciled = 0;
    } else if (account != line.account) {
      complete_account_line(line);
      ++report_state.line_count;
      report_state.account_totals = {};
      line.reconciled = 0;
      page_check();
      print_account_heading();
    }
    first_of_section = *first_of_report = false;
    const MoneyColumns money = ledger_record_money();
    add_to_totals(money);
    if (f4as_int(book_handles.bank_rec) != 0) line.reconciled += money.balance();
    page_check();
    line.account = account;
  }
  if (!first_of_section) complete_account_line(line);
  const MoneyColumns& t = report_state.report_totals;
  report_line(30, " --------- --------- ---------");
  report_line(1, "Totals");
  debit_credit_balance(t.debit(), t.credit());
  report_line(30, "---------- --------- ---------");
  report_state.line_count += 3;
  if (report_to_screen()) {
    report_line(1, "Press a key to continue");
    w4read_keystroke();
  }
  return t;
}

void account_balances_body() {
  report_prologue(1, 0, 24, 79);
  report_state.line_count = 1;
  report_start_dated();
  double grand_debit = 0, grand_credit = 0;
  d4pick_table(book_handles.ledger_table);
  i4make_current(book_handles.plx33);
  d4first_record();
  bool first_of_report = true;
  for (const long last_account : {kLastCashBook, 499L, 999L}) {
    const MoneyColumns section = balances_section(last_account, &first_of_report);
    grand_debit += section.debit();
    grand_credit += section.credit();
  }
  report_line(30, "---------- --------- ---------", 2);
  report_line(1, "Grand Totals");
  debit_credit_balance(grand_debit, grand_credit);
  report_line(30, "========== ========= =========");
  report_line(1, "The RECONCILED? column shows the difference between reconciled items.");
  report_line(1, "If amount is more than 0.00 PRINT ACCOUNT HISTORY on the Account No.");
  report_line(1, "Find error and reallocate reconciled items from browse entry forms.");
  report_state.line_count += 5;
  report_finish();
}

// ---- Selected Account Balances -----------------------------------------------

// The account's line, when its balance is not zero: the looked-up number and
// name, and the balance in the debit or the credit column.
void selected_account_line(long account, double* reconciled, ColumnTotals* columns) {
  MoneyColumns& t = report_state.account_totals;
  const double balance = t.debit() - t.credit();
  if (balance_is_zero(balance)) return;
  if (balance < 0)
    print_looked_up_line(20, kCreditColumn, -balance, &columns->credit);
  else
    print_looked_up_line(20, kDebitColumn, balance, &columns->debit);
  t = {};
  if (account > kLastCashBook && !balance_is_zero(*reconciled)) report_amount_at(60, *reconciled);
  *reconciled = 0;
  page_check();
}

void selected_balances_body() {
  report_prologue(1, 0, 24, 79);
  ReportSettings& s = report_state.settings;
  report_state.account_totals = report_state.report_totals = {};
  report_state.group_count = 0;
  ColumnTotals columns;
  double reconciled = 0;
  report_state.line_count = 1;
  report_start_dated();
  report_line(1, "SELECTED ACCOUNT BALANCES ");
  report_at(30, "From Account ");
  report_int_after(s.from_account, 3, 0);
  report_at(50, "To Account ");
  report_int_after(s.to_account, 3, 0);
  report_line(1, "A/C   DETAILS              ---dr---  ---cr---  ");
  report_line(1, "---- ---------------      --------- --------- ");
  report_state.line_count += 4;

  d4pick_table(book_handles.ledger_table);
  i4make_current(book_handles.plx33);
  d4first_record();
  if (s.from_account - 1 > 0) d4find_number(s.from_account - 1);
  bool first_in_range = true, first_lookup = true;
  long previous = 0;
  for (; !d4at_end(); d4step(1)) {
    const long account = f4as_int(book_handles.acc_no);
    if (account > s.to_account) break;
    if (account >= s.from_account) {
      ++report_state.group_count;
      if (!first_in_range && account != previous) {
        selected_account_line(previous, &reconciled, &columns);
        reconciled = 0;
        report_state.account_totals = {};
      }
      first_in_range = false;
      const MoneyColumns money = ledger_record_money();
      add_to_totals(money);
      page_check();
      if (f4as_int(book_handles.bank_rec) != 0) reconciled += money.balance();
    }
    // The same number finds the same name: look it up once per account.
    if (first_lookup || account != previous) look_up_account_name(account);
    first_lookup = false;
    previous = account;
  }
  selected_account_line(previous, &reconciled, &columns);
  report_state.account_totals = {};
  ++report_state.line_count;
  print_column_totals(columns);
}

}  // namespace

void account_balances_report() { run_report(account_balances_body); }
void selected_balances_report() { run_report(selected_balances_body); }
