/*
 * Prints a balance sheet and then a profit and loss account from constant tables of lines. One
 * pass over the ledger fills a Figures with exact sums, and nothing is printed until that pass has
 * ended, because the balance sheet already needs the profit. Each table row says what to write,
 * which sum to show and when; print_line() interprets the rows in order, and only the overheads
 * are printed from the nominal chart instead. Totals are worked out anew from the exact sums, not
 * from the figures printed above them.
 */
#include "extrarep/profit_loss.h"

#include "data/book_handles.h"
#include "engine/d4.h"
#include "extrarep/group_figures.h"
#include "extrarep/nominal_chart.h"
#include "reports/ledger_scan.h"
#include "reports/report_frame.h"
#include "reports/report_text.h"
#include "toolkit/w4.h"

namespace {

// Accounts 0 to 99 go to the bank, 100 to 499 to the debtors, and all others, negative numbers
// included, to the creditors.
constexpr int kLastCashbook = 99, kLastSalesLedger = 499;

// What one pass over the ledger gathers, summed exactly, and the figures
// derived from it.
struct Figures {
  NominalBandTotals bands;  // NETPAID - NETRECD by nominal band: income is negative
  ExactAmount bank, debtors, creditors;  // the records' balances by account
  ExactMoney totals;                     // every record's amounts
  // Holds the real value only in the merged Figures that gather() returns; the parts of the pass
  // keep the default, which does no harm as they only add units and never call value().
  int scale = 2;

  // Merges the sums but not the scale, which gather() sets once after the last merge.
  void add(const Figures& more) {
    bands.add(more.bands);
    bank.add(more.bank);
    debtors.add(more.debtors);
    creditors.add(more.creditors);
    totals.add(more.totals);
  }

  double value(const ExactAmount& amount) const { return amount.value(scale); }
  // The limits must fall on band edges of the chart, since a band that lies only partly within
  // them adds nothing.
  ExactAmount band(int low, int high) const { return bands.codes(low, high); }
  // VAT received less VAT paid.
  ExactAmount vat_due() const {
    // With 300 of VAT received and 100 paid this is 200. The balance sheet subtracts it, so VAT
    // owed makes the liabilities more negative.
    return totals.columns[kVatReceived] - totals.columns[kVatPaid];
  }
  // Negative is a profit.
  ExactAmount profit() const { return band(1, 439); }
  // A bank total of 0 counts as in hand. Of bank_asset() and bank_negative() one is the whole bank
  // total and the other 0, so the two add up to the bank total and it enters the balance sheet's
  // sums once.
  bool bank_in_hand() const { return value(bank) >= 0; }
  ExactAmount bank_asset() const { return bank_in_hand() ? bank : ExactAmount{}; }
  ExactAmount bank_negative() const { return bank_in_hand() ? ExactAmount{} : bank; }
  // Takes the bands 500 to 799 and 880 to 899. The closing total under "Represented by" takes all
  // the others (1 to 439 as profit, 800 to 879, and suspense), so each nominal band enters exactly
  // one of the two totals. A band added to the chart has to be given to one side in the same way.
  ExactAmount net_assets() const {
    return band(500, 799) + band(880, 899) + bank + creditors + debtors - vat_due();
  }
};

// Every record once, in file order by a few parts at once; the parts'
// exact sums are merged after.
Figures gather() {
  const LedgerScanFields f = ledger_scan_fields();
  // Each part adds to a Figures of its own, so the parts share no sums while the pass runs.
  const auto parts = scan_ledger<Figures>([&f](Figures& p, const unsigned char* record, long) {
    const ExactMoney money = record_money(f, record);
    p.totals.add(money);
    const long account = d4scan_int(f.acc_no, record);
    ExactAmount& side = account >= 0 && account <= kLastCashbook ? p.bank
                        : account > kLastCashbook && account <= kLastSalesLedger ? p.debtors
                                                                                 : p.creditors;
    side.add(money.balance());
    // Paid less received, so that a receipt makes its band negative. Every code finds a band, as
    // those outside the chart land in the last one; no record drops out of the totals.
    p.bands.add(d4scan_int(f.nl_no, record),
                money.columns[kNetPaid] - money.columns[kNetReceived]);
  });
  Figures all;
  for (const Figures& p : parts) all.add(p);
  all.scale = f.scale;
  // The report state gets the totals of all records, rounded from the exact sums only here, after
  // the merge.
  report_state.account_totals = report_state.report_totals = all.totals.value(f.scale);
  return all;
}

// When a line of the statements is written.
enum class Shown {
  always,
  if_not_zero,      // its amount is not exactly 0
  if_bank_in_hand,  // bank total 0 or more
  if_overdrawn,     // bank total negative
  screen_stop,      // the text, then a key; on the screen only
  stop_or_page,     // a screen stop, or a form feed on the printer
  printer_page,     // a form feed on the printer only
};

enum class AmountRow { none, same_line, next_line };

using Amount = ExactAmount (*)(const Figures&);

// One row of a statement: an optional text and an optional amount. The amount comes from the
// function if there is one, otherwise from the band limits. The default limits, 0 and -1, form an
// empty range and give 0, so a heading needs neither; a row marked if_not_zero must have one of
// them or it never appears.
struct StatementLine {
  const char* text;  // nullptr: an amount only
  int column;
  Amount amount;     // nullptr: the band total below, if any
  int amount_column;
  AmountRow row;
  Shown shown;
  int lines_down = 1;
  int band_low = 0, band_high = -1;  // the bands of codes whose total it shows

  ExactAmount value(const Figures& f) const {
    if (amount) return amount(f);
    return band_high >= band_low ? f.band(band_low, band_high) : ExactAmount{};
  }
};

constexpr int kItem = 40, kTotal = 60;
constexpr AmountRow kSame = AmountRow::same_line, kNext = AmountRow::next_line,
                    kNone = AmountRow::none;
constexpr const char* kRule = "----------";
constexpr const char* kDoubleRule = "==========";
constexpr const char* kStop = "Press a Key";

// A band's line of the chart, at column 2, with its total in the item column.
constexpr StatementLine band_line(const char* text, int low, int high, Shown shown) {
  // Low and high also have to be band edges of the chart. The text is given by the caller and is
  // not looked up there, so a renamed band must be changed in both places.
  return {text, 2, nullptr, kItem, kSame, shown, 1, low, high};
}

// A rule at the item column can carry the total of the items above it, in the total column of the
// same row. A code range added as an item must also be added to the block's total, to the net
// current figure where it belongs there, and to net_assets(), because no total is derived from the
// rows.
constexpr StatementLine kBalanceSheet[] = {
    {"BALANCE SHEET", 20, nullptr, 0, kNone, Shown::always},
    {"=============", 20, nullptr, 0, kNone, Shown::always},
    {" FIXED ASSETS", 2, nullptr, 0, kNone, Shown::always},
    {"=============", 2, nullptr, 0, kNone, Shown::always},
    band_line(" Fixtures, Fittings & Equipment ", 500, 519, Shown::if_not_zero),
    band_line(" Motor vehicles ", 520, 539, Shown::if_not_zero),
    band_line(" Properties ", 540, 559, Shown::if_not_zero),
    band_line(" Investments ", 560, 579, Shown::if_not_zero),
    {kRule, kItem, [](const Figures& f) { return f.band(500, 579); }, kTotal, kSame,
     Shown::always},
    {kRule, kTotal, nullptr, 0, kNone, Shown::always},
    {"Current Assets", 2, nullptr, 0, kNone, Shown::always},
    {"--------------", 2, nullptr, 0, kNone, Shown::always},
    band_line(" Stocks & Work in Progress ", 580, 599, Shown::always),
    {" Debtors Less Bad Debt Provisions", 2,
     [](const Figures& f) { return f.band(600, 619) + f.debtors; }, kItem, kSame,
     Shown::if_not_zero},
    band_line(" Other Debtors", 620, 639, Shown::if_not_zero),
    band_line(" Contra Accounts ERROR see 880-899", 880, 899, Shown::if_not_zero),
    band_line(" Sundry Debtors", 640, 659, Shown::if_not_zero),
    band_line(" Prepayments", 660, 679, Shown::if_not_zero),
    {" Bank Balances", 2, [](const Figures& f) { return f.bank; }, kItem, kSame,
     Shown::if_bank_in_hand},
    {kRule, kItem,
     [](const Figures& f) {
       // The asset items above, with the bank only when it is in hand; an overdraft goes into the
       // liabilities total below.
       return f.band(880, 899) + f.band(580, 679) + f.bank_asset() + f.debtors;
     },
     kTotal, kSame, Shown::always},
    {kStop, 1, nullptr, 0, kNone, Shown::screen_stop},
    {" Current Liabilities", 2, nullptr, 0, kNone, Shown::always},
    {" -------------------", 2, nullptr, 0, kNone, Shown::always},
    {" Trade Creditors", 2, [](const Figures& f) { return f.band(680, 699) + f.creditors; },
     kItem, kSame, Shown::if_not_zero},
    band_line(" Other Creditors", 700, 719, Shown::if_not_zero),
    band_line(" Sundry Creditors", 720, 739, Shown::if_not_zero),
    {" VAT", 2, [](const Figures& f) { return f.band(740, 759) - f.vat_due(); }, kItem, kSame,
     Shown::always},
    band_line(" Accruals", 760, 779, Shown::if_not_zero),
    {" Bank Overdrafts", 2, [](const Figures& f) { return f.bank; }, kItem, kSame,
     Shown::if_overdrawn},
    {kRule, kItem,
     [](const Figures& f) {
       // The VAT item's deduction is repeated here, as vat_due() comes from the VAT columns and is
       // in no band.
       return f.band(680, 779) + f.bank_negative() + f.creditors - f.vat_due();
     },
     kTotal, kSame, Shown::always},
    {kRule, kTotal, nullptr, 0, kNone, Shown::always},
    {" Net Current Assets(-Liabilities)", 2,
     [](const Figures& f) {
       // Equals the two block totals added together: 580 to 679 and 680 to 779 join into one
       // range, and bank_asset() plus bank_negative() is the plain bank total.
       return f.band(880, 899) + f.band(580, 779) + f.creditors + f.bank - f.vat_due() +
              f.debtors;
     },
     kTotal, kSame, Shown::always},
    {kRule, kTotal, nullptr, 0, kNone, Shown::always},
    {" Creditors due after one year", 2, [](const Figures& f) { return f.band(780, 799); },
     kTotal, kSame, Shown::always},
    {kRule, kTotal, nullptr, 0, kNone, Shown::always},
    {nullptr, 0, [](const Figures& f) { return f.net_assets(); }, kTotal, kNext, Shown::always},
    {kDoubleRule, kTotal, nullptr, 0, kNone, Shown::always},
    {kStop, 1, nullptr, 0, kNone, Shown::screen_stop},
    {" Represented by:-", 2, nullptr, 0, kNone, Shown::always},
    {" ----------------", 2, nullptr, 0, kNone, Shown::always},
    {" Capital and Reserves", 2, [](const Figures& f) { return f.band(800, 819); }, kTotal,
     kSame, Shown::always, 2},
    {" Opening Balances", 2, [](const Figures& f) { return f.band(820, 839); }, kTotal, kSame,
     Shown::if_not_zero},
    {" Profit & Loss for the period", 2, [](const Figures& f) { return f.profit(); }, kTotal,
     kSame, Shown::always},
    {kRule, kTotal, nullptr, 0, kNone, Shown::always},
    {nullptr, 0, [](const Figures& f) { return f.band(800, 839) + f.profit(); }, kTotal, kNext,
     Shown::always},
    {" Directors' Loans", 2, [](const Figures& f) { return f.band(840, 859); }, kTotal, kSame,
     Shown::if_not_zero},
    {" Drawings", 2, [](const Figures& f) { return f.band(860, 879); }, kTotal, kSame,
     Shown::if_not_zero},
    {" Suspense Items allocated Incorrectly", 2,
     [](const Figures& f) { return f.bands.suspense(); }, kTotal, kSame, Shown::if_not_zero},
    {kRule, kTotal, nullptr, 0, kNone, Shown::always},
    {nullptr, 0,
     [](const Figures& f) { return f.band(800, 879) + f.bands.suspense() + f.profit(); }, kTotal,
     kNext, Shown::always},
    {kDoubleRule, kTotal, nullptr, 0, kNone, Shown::always},
    {kStop, 1, nullptr, 0, kNone, Shown::stop_or_page},
};

// Ends at the overheads heading, because the lines that follow it depend on the chart and come
// from print_overheads(). Amounts keep their sign, so gross profit is the plain sum of codes 1 to
// 119: sales of -1000 and costs of 600 show -400.
constexpr StatementLine kProfitAndLoss[] = {
    {" PROFIT & LOSS ACCOUNT", 40, nullptr, 0, kNone, Shown::always},
    {" =====================", 40, nullptr, 0, kNone, Shown::always},
    {" TRADING ACCOUNT", 2, nullptr, 0, kNone, Shown::always, 2},
    {" ---------------", 2, nullptr, 0, kNone, Shown::always},
    {" Sales", 2, [](const Figures& f) { return f.band(1, 19); }, kTotal, kNext, Shown::always},
    {" Cost of Sales", 2, nullptr, 0, kNone, Shown::always},
    band_line(" Opening Stocks & Work in Progress", 20, 39, Shown::always),
    band_line(" Purchases", 40, 59, Shown::always),
    band_line(" Other Costs", 60, 79, Shown::always),
    band_line(" Other Costs 2", 80, 99, Shown::if_not_zero),
    band_line(" Closing Stocks & Work in Progress", 100, 119, Shown::always),
    {kRule, kItem, nullptr, 0, kNone, Shown::always},
    {nullptr, 0, [](const Figures& f) { return f.band(20, 119); }, kTotal, kNext, Shown::always},
    {kRule, kTotal, nullptr, 0, kNone, Shown::always},
    {" Gross Profit", 2, [](const Figures& f) { return f.band(1, 119); }, kTotal, kSame,
     Shown::always},
    {kStop, 1, nullptr, 0, kNone, Shown::screen_stop},
    {" Overheads", 2, nullptr, 0, kNone, Shown::always, 2},
    {" ---------", 2, nullptr, 0, kNone, Shown::always},
};

// The overheads total in kAfterOverheads uses the same limits, written out as 120 and 419, so both
// must change together.
constexpr int kFirstOverhead = 120, kLastOverhead = 419;

// The overheads total stands beside the rule, and the net result adds sundry income to gross
// profit and overheads by taking codes 1 to 439 in one sum.
constexpr StatementLine kAfterOverheads[] = {
    {kRule, kItem, [](const Figures& f) { return f.band(120, 419); }, kTotal, kSame,
     Shown::always},
    {" Sundry Income", 2, [](const Figures& f) { return f.band(420, 439); }, kTotal, kSame,
     Shown::always},
    {kRule, kTotal, nullptr, 0, kNone, Shown::always},
    {" Net -Profit (+Loss) for period", 2, [](const Figures& f) { return f.profit(); }, kTotal,
     kNext, Shown::always},
    {kDoubleRule, kTotal, nullptr, 0, kNone, Shown::always},
    {kStop, 1, nullptr, 0, kNone, Shown::screen_stop},
    {".", 1, nullptr, 0, kNone, Shown::always},
    {nullptr, 0, nullptr, 0, kNone, Shown::printer_page},
};

// Whole pounds, 10 wide.
void amount_at(int row, int column, double value) {
  // Only the printed figure loses its pence. Totals are summed before that, so a printed total can
  // differ slightly from the sum of the printed items.
  w4double_at(row, column, value, 10, 0);
}

void screen_stop() {
  report_line(1, kStop);
  w4read_keystroke();  // any key goes on, "q" included
}

void print_line(const StatementLine& line, const Figures& f) {
  // Tested against 0 below with its pence still in it, so an amount of 0.30 keeps its line
  // although it is printed in whole pounds.
  const double amount = f.value(line.value(f));
  switch (line.shown) {
    case Shown::always: break;
    case Shown::if_not_zero:
      if (amount == 0) return;
      break;
    case Shown::if_bank_in_hand:
      if (!f.bank_in_hand()) return;
      break;
    case Shown::if_overdrawn:
      if (f.bank_in_hand()) return;
      break;
    case Shown::screen_stop:
      // Returns without reaching the row's own text, since screen_stop() writes the prompt itself;
      // for a report to any other target the row leaves nothing.
      if (report_to_screen()) screen_stop();
      return;
    case Shown::stop_or_page:
      if (report_to_screen()) screen_stop();
      if (report_to_printer()) w4form_feed();
      return;
    case Shown::printer_page:
      if (report_to_printer()) w4form_feed();
      return;
  }
  if (line.text) report_line(line.column, line.text, line.lines_down);
  if (line.row == AmountRow::same_line) amount_at(w4row_now(), line.amount_column, amount);
  // Used for rows without a text or whose amount stands below it, such as Sales; the amount goes
  // one row below the current one.
  if (line.row == AmountRow::next_line) amount_at(w4row_now() + 1, line.amount_column, amount);
}

template <size_t N>
void print_lines(const StatementLine (&lines)[N], const Figures& f) {
  for (const StatementLine& line : lines) print_line(line, f);
}

// The fifteen overhead lines, in chart order, each when its band is not 0.
void print_overheads(const Figures& f) {
  const std::span<const NominalBand> chart = nominal_chart();
  for (size_t b = 0; b < chart.size(); ++b) {
    const NominalBand& band = chart[b];
    // Both limits are tested so that a band must lie wholly inside. This also drops the last row
    // of the chart, whose low bound is INT_MIN.
    if (band.low < kFirstOverhead || band.high > kLastOverhead) continue;
    // The chart and the totals share one index, so the band's sum is read directly.
    const double amount = f.value(f.bands.band[b]);
    if (amount == 0) continue;
    report_line(2, band.line);
    amount_at(w4row_now(), kItem, amount);
  }
}

}  // namespace

void profit_loss_report() {
  // Cleared before the frame starts; gather() fills both later.
  report_state.report_totals = {};
  report_state.account_totals = {};
  report_prologue(1, 1, 23, 79);
  report_start_dated();

  d4open_table("PLAXON3");
  i4attach("PLX34");
  // Every record counts once whatever the order: the pass goes through the
  // file from start to end, and the ledger's order is left as it was.
  const int order = i4make_current(-1);
  d4first_record();
  if (report_to_screen()) report_line(1, "Please wait");
  const Figures figures = gather();
  i4make_current(order);

  // The order of these four calls is the order on paper: the form feed that parts the statements
  // is the last row of the balance sheet, and the overheads belong between their heading and their
  // total.
  print_lines(kBalanceSheet, figures);
  print_lines(kProfitAndLoss, figures);
  print_overheads(figures);
  print_lines(kAfterOverheads, figures);
  report_close();
}
