// Trial Balance: the nominal codes' net balances in debit and credit columns,
// the VAT totals, and the account balances summed per band of accounts.
#include <map>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_actions.h"
#include "reports/balance_columns.h"
#include "reports/ledger_scan.h"
#include "reports/name_look_ups.h"
#include "reports/report_frame.h"
#include "reports/report_text.h"

namespace {

// One line of the nominal part: looked-up number and name, and the amount in
// the debit or the credit column.
void nominal_line(int column, double amount, double* column_total) {
  print_looked_up_line(19, column, amount, column_total);
  page_check();
}

// The previous nominal code's line from the net columns of its totals; a code
// whose net amounts are equal (to within 0.001) prints nothing.
void finish_nominal(ColumnTotals* columns) {
  MoneyColumns& t = report_state.account_totals;
  const double net = t.net_paid - t.net_received;
  if (net > 0.001)
    nominal_line(kDebitColumn, net, &columns->debit);
  else if (net < -0.001)
    nominal_line(kCreditColumn, -net, &columns->credit);
  t.net_received = t.net_paid = 0;
}

// The balances of the accounts summed per band: 0 to 99 bank and cash, 100
// to 500 sales, 501 to 1000 purchases; other numbers are in no band.
enum Band { kBankCash, kSales, kPurchases, kBands };

// What one part of the pass through the ledger gathers: each nominal code's
// money and the bands' balances.
struct TrialPart {
  GroupTable<GroupMoney> codes;
  ExactAmount bands[kBands];
};

struct TrialFigures {
  std::map<long, GroupMoney> codes;
  double bands[kBands] = {};
  int scale = 2;
};

TrialFigures gather_trial_figures() {
  const LedgerScanFields f = ledger_scan_fields();
  const auto parts = scan_ledger<TrialPart>([&f](TrialPart& p, const unsigned char* record, long) {
    const long account = d4scan_int(f.acc_no, record);
    ExactAmount* band = account < 0 || account > 1000 ? nullptr
                        : &p.bands[account <= 99 ? kBankCash : account <= 500 ? kSales : kPurchases];
    p.codes.at(d4scan_int(f.nl_no, record)).add_record(f, record, band);
  });
  TrialFigures out{merge_groups(parts, &TrialPart::codes), {}, f.scale};
  for (int b = 0; b < kBands; ++b) {
    ExactAmount sum;
    for (const TrialPart& p : parts) sum.add(p.bands[b]);
    out.bands[b] = sum.value(f.scale);
  }
  return out;
}

// A band's sum on a line of its own, at the debit or credit column.
void band_line(const char* label, int column, double amount, double* column_total) {
  page_check();
  report_line(1, label);
  report_amount_at(column, amount);
  *column_total += amount;
  ++report_state.line_count;
}

void trial_balance_body() {
  report_prologue(1, 0, 24, 79);
  report_state.account_totals = report_state.report_totals = {};
  report_state.group_count = 0;
  ColumnTotals columns;
  report_state.line_count = 1;
  report_start_dated();
  report_line(1, "TRIAL BALANCE ");
  report_line(1, "NLNO DETAILS              ---dr---  ---cr---  ");
  report_line(1, "---- ---------------      --------- --------- ");
  report_line(1, "");
  report_state.line_count += 4;

  // The codes as a walk through PLX34 meets them.
  const TrialFigures figures = gather_trial_figures();
  select_ledger_by(book_handles.plx34);
  ExactMoney summed;
  for (const auto& [nominal, code] : figures.codes) {
    const bool first = report_state.group_count == 0;
    report_state.group_count += int(code.records);
    if (!first) finish_nominal(&columns);
    summed.add(code.money);
    report_state.account_totals = code.money.value(figures.scale);
    report_state.report_totals = summed.value(figures.scale);
    page_check_per_record(code.records);
    look_up_nominal_name(nominal);
  }
  finish_nominal(&columns);
  ++report_state.line_count;
  page_check();
  const MoneyColumns& all = report_state.report_totals;
  report_line(1, "VAT Totals");
  report_amount_at(kDebitColumn, all.vat_paid);
  report_amount_at(kCreditColumn, all.vat_received);
  columns.debit += all.vat_paid;
  columns.credit += all.vat_received;
  page_check();

  report_line(1, "Account Balances", 2);
  ++report_state.line_count;
  const double bank_cash = figures.bands[kBankCash], sales = figures.bands[kSales],
               purchases = figures.bands[kPurchases];
  constexpr const char* kBankCash = "Bank/Cash A/cs 0-99";
  if (bank_cash > 0.001)
    band_line(kBankCash, kDebitColumn, bank_cash, &columns.debit);
  else if (bank_cash < -0.001)
    band_line(kBankCash, kCreditColumn, -bank_cash, &columns.credit);
  band_line("Sales A/cs 101-499", kDebitColumn, sales, &columns.debit);
  band_line("Purchase A/cs 501-999", kCreditColumn, -purchases, &columns.credit);

  print_column_totals(columns);
}

}  // namespace

void trial_balance_report() { run_report(trial_balance_body); }
