/*
 * Takes one cash movement from a form and turns it into two ledger postings that mirror each
 * other. post_cash prepares the screen and opens the ledger table, then run_posting_dialogue
 * repeats reset, reading and questions. The entry variables are global and carry the data between
 * those steps: the fields are bound to them and cash_postings reads them after a yes.
 */
#include "ledger/post_cash.h"

#include <vector>

#include "data/status_lines.h"
#include "engine/d4.h"
#include "ledger/cash_entry.h"
#include "ledger/form_window.h"
#include "toolkit/g4.h"
#include "toolkit/w4.h"

namespace {

constexpr const char* kTitle = " POST CASH TO LEDGERS ";

// One label at column 1 and the entry field after it, in reading order.
struct CashLine {
  int row;
  const char* label;
  int column;
  // A plain function pointer, which the table's lambdas convert to because they capture nothing;
  // the entry variables they bind are global.
  void (*add_field)(int row, int column);
};

// The fields are added in this order, so a new line belongs where it should come in the reading,
// not just at its screen row.
constexpr CashLine kForm[] = {
    {2, "Reference           ", 20, [](int r, int c) { entry_reference_field(r, c, &cash_reference); }},
    {3, "Cashbook Number", 20, [](int r, int c) { entry_long_field(r, c, &cashbook_number, 3); }},
    {4, "Ledger Account Number", 25, [](int r, int c) { entry_long_field(r, c, &ledger_account_number, 3); }},
    {5, "Date ", 20, [](int r, int c) { entry_date_field(r, c, &cash_date); }},
    {6, "Period", 20, [](int r, int c) { entry_long_field(r, c, &cash_period, 2); }},
    {7, "Details  ", 20, [](int r, int c) { entry_details_field(r, c, &cash_details); }},
    {10, "CR Received re Account", 45, [](int r, int c) { g4double_field(r, c, &amount_received); }},
    {12, "DR Paid re Account", 40, [](int r, int c) { g4double_field(r, c, &amount_paid); }},
};

constexpr FormNote kNotes[] = {
    {17, "This input form will automatically post entries to the cashbook & ledger"},
    {19, "You can also use this form to transfer amounts between bank/cash a/cs"},
    {20, "NB Press return to enter 0 defaults"},
};

void reset_cash_entry() {
  cash_reference = blank_reference();
  cashbook_number = 0;
  ledger_account_number = 0;
  cash_date = blank_date();
  cash_period = 0;
  cash_details = blank_details();
  amount_received = 0.0;
  amount_paid = 0.0;
}

// Esc ends the reading as Enter does: the questions follow either way.
void read_cash_form() {
  show_form_window(kTitle);
  show_date_time();
  for (const CashLine& line : kForm) {
    w4text_at(line.row, 1, line.label);
    line.add_field(line.row, line.column);
  }
  write_notes(kNotes);
  g4run_form();
}

// The ledger account's posting and the cashbook's, its mirror with the
// sides exchanged: together they balance.
std::vector<LedgerPosting> cash_postings() {
  LedgerPosting ledger;
  ledger.reference = cash_reference;
  ledger.account = ledger_account_number;
  ledger.date = cash_date;
  ledger.period = cash_period;
  ledger.details = cash_details;
  // The sides cross over here: money received from an account goes on its paid side. With 100
  // received, ledger account 150 and cashbook 1, account 150 gets net_paid 100 and cashbook 1 gets
  // net_received 100, both with nominal code 880.
  ledger.net_received = amount_paid;
  ledger.net_paid = amount_received;
  ledger.nominal = contra_code(ledger_account_number);
  // Copied after the nominal code is set, so both postings carry the code of the ledger account's
  // band, whatever the cashbook number is.
  LedgerPosting cashbook = ledger;
  cashbook.account = cashbook_number;
  cashbook.net_received = amount_received;
  cashbook.net_paid = amount_paid;
  return {ledger, cashbook};
}

}  // namespace

long contra_code(long ledger_account) {
  // The limits fall so that 99 gives 882, 100 and 499 give 880, and 500 gives 881. An account left
  // at 0 also gives 882.
  if (ledger_account < 100) return 882;
  return ledger_account < 500 ? 880 : 881;
}

void post_cash() {
  take_down_current();
  // The table and its four indexes are opened before the dialogue starts, because append_postings
  // selects the table but does not open it.
  d4open_table("PLAXON3");
  i4attach("PLX33");
  i4attach("PLX34");
  i4attach("PLX35");
  i4attach("PLX32");
  post_cash_form();
  take_down_current();
}

void post_cash_form() { run_posting_dialogue(reset_cash_entry, read_cash_form, post_cash_confirm); }

DialogueTurn post_cash_confirm() {
  return confirm_postings("Do you want to post entries", "Do you want to post more entries", cash_postings);
}
