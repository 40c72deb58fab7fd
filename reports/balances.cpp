// Account Balances: every account with records, in three sections (cash
// books, sales, purchases), each with its totals, then the grand totals; and
// Selected Account Balances: the balance of each account of the range in a
// debit or credit column.
#include <map>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/balance_columns.h"
#include "reports/ledger_scan.h"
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

// Each account's money and the balance of its reconciled records.
struct AccountFigures {
  GroupMoney group;
  ExactAmount reconciled;

  void add(const AccountFigures& more) {
    group.add(more.group);
    reconciled.add(more.reconciled);
  }
};

struct AccountsPart {
  GroupTable<AccountFigures> accounts;
};

// Every account of the ledger, in account order.
struct Accounts {
  std::map<long, AccountFigures> by_number;
  int scale = 2;
};

Accounts gather_accounts() {
  const LedgerScanFields f = ledger_scan_fields();
  const auto parts = scan_ledger<AccountsPart>([&f](AccountsPart& p, const unsigned char* record, long) {
    AccountFigures& a = p.accounts.at(d4scan_int(f.acc_no, record));
    a.group.add_record(f, record, d4scan_int(f.bank_rec, record) != 0 ? &a.reconciled : nullptr);
  });
  return {merge_groups(parts, &AccountsPart::accounts), f.scale};
}

using AccountAt = std::map<long, AccountFigures>::const_iterator;

// One section: the accounts from `*next` up to the first above
// `last_account`, as a walk through PLX33 meets them. Returns the
// section's totals.
MoneyColumns balances_section(const Accounts& all, AccountAt* next, long last_account,
                              bool* first_of_report) {
  section_heading();
  AccountLine line;
  bool first_of_section = true;
  ExactMoney section;
  for (; *next != all.by_number.end() && (*next)->first <= last_account; ++*next) {
    const auto& [account, figures] = **next;
    if (first_of_section) {
      if (*first_of_report) report_line(0, "");
      print_account_heading(account);
    } else {
      complete_account_line(line);
      ++report_state.line_count;
      report_state.account_totals = {};
      page_check();
      print_account_heading(account);
    }
    first_of_section = *first_of_report = false;
    section.add(figures.group.money);
    report_state.account_totals = figures.group.money.value(all.scale);
    report_state.report_totals = section.value(all.scale);
    line.reconciled = figures.reconciled.value(all.scale);
    page_check_per_record(figures.group.records);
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
  const Accounts accounts = gather_accounts();
  select_ledger_by(book_handles.plx33);
  AccountAt next = accounts.by_number.begin();
  bool first_of_report = true;
  for (const long last_account : {kLastCashBook, 499L, 999L}) {
    const MoneyColumns section = balances_section(accounts, &next, last_account, &first_of_report);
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

  // The accounts of the range, as a walk through PLX33 from the first of
  // them meets them.
  const Accounts accounts = gather_accounts();
  select_ledger_by(book_handles.plx33);
  bool first_in_range = true;
  long previous = 0;
  for (const auto& [account, figures] : accounts.by_number) {
    if (account < s.from_account) continue;
    if (account > s.to_account) break;
    report_state.group_count += int(figures.group.records);
    if (!first_in_range) {
      selected_account_line(previous, &reconciled, &columns);
      reconciled = 0;
      report_state.account_totals = {};
    }
    first_in_range = false;
    report_state.account_totals = figures.group.money.value(accounts.scale);
    page_check_per_record(figures.group.records);
    reconciled = figures.reconciled.value(accounts.scale);
    look_up_account_name(account);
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
