/*
 * Runs the multiple entry dialogue by giving run_posting_dialogue a reset, a read and a confirm
 * routine, which it calls turn after turn. They pass no data to each other but share the grid's
 * global variables: reset_grid clears them, the form fields are bound to them by address, and
 * grid_postings turns them into postings once the user agrees. The totals are for display and do
 * not enter the postings. The ledger table must be open first, as multiple_entry_action sees to,
 * because append_postings just selects it.
 */
#include "ledger/multiple_entry.h"

#include <vector>

#include "engine/d4.h"
#include "ledger/cash_entry.h"
#include "ledger/form_window.h"
#include "toolkit/g4.h"
#include "toolkit/v4.h"
#include "toolkit/w4.h"

namespace {

constexpr const char* kTitle = " MULTIPLE ENTRY ANALYSIS ";
constexpr const char* kVatCodeHelp =
    "0 for outside scope,1 for 17.5% purchases, 5 for 17.5% sales etc";
constexpr const char* kColumnRule = "--------------- --------  --------  ";
constexpr int kEsc = 27;

// Where the grid's columns stand, and the rows of its lines.
constexpr int kDetailsColumn = 1, kReceivedColumn = 17, kPaidColumn = 27, kNominalColumn = 37,
              kVatCodeColumn = 51;
// The nine lines fill rows 5 to 13, so the VAT line at 14 follows directly. A larger kEntryLines
// would run onto it unless these rows move too.
constexpr int kFirstLineRow = 5, kVatLineRow = 14, kTotalsRow = 16;
constexpr int kAmountWidth = 8, kDecimals = 2;

constexpr FormNote kHeadings[] = {
    {3, "Details         Received    Paid    Nominal No  VATCode"},
    {4, "--------------- --------  --------  ---           -"},
};
constexpr FormNote kFooter[] = {
    {15, kColumnRule},
    {16, "Totals "},
    {17, kColumnRule},
    {18, "Ctrl Home Move to first Entry area . Ctrl End Move to last entry area"},
    {19, "Press ESC to finish & Addup Columns.You can then modify entries"},
    {20, "before posting transactions or not!"},
};

void reset_grid() {
  cash_reference = blank_reference();
  cashbook_number = 0;
  cash_date = blank_date();
  entry_period = 0;
  // Only the details are given here; the amounts, nominal number and VAT code fall back to their
  // member defaults of 0.
  for (EntryLine& line : entry_lines) line = EntryLine{blank_details()};
  vat_line = VatLine{};
  entry_totals = EntryTotals{};
}

// The amounts, nominal number and VAT code of one line, from column 17 on.
void amount_fields(int row, double* received, double* paid, int* nominal, int* vat_code,
                   bool vat_code_help) {
  g4double_field(row, kReceivedColumn, received);
  g4double_field(row, kPaidColumn, paid);
  entry_int_field(row, kNominalColumn, nominal, 3);
  entry_int_field(row, kVatCodeColumn, vat_code, 1);
  // The help goes with the field added just before, so this has to stay after the VAT code field.
  if (vat_code_help) g4help_line(kVatCodeHelp);
}

void show_grid() {
  show_form_window(kTitle);

  w4text_at(1, 1, "Reference           ");
  entry_reference_field(1, 20, &cash_reference);
  w4text_at(1, 30, "Cashbook/Account Number");
  entry_long_field(1, 60, &cashbook_number, 3);
  w4text_at(2, 1, "Date");
  entry_date_field(2, 10, &cash_date);
  w4text_at(2, 20, "Accounting Period");
  entry_long_field(2, 40, &entry_period, 2);
  write_notes(kHeadings);

  for (int i = 0; i < kEntryLines; ++i) {
    // A reference, not a copy: the fields take addresses of these members and are read later by
    // g4run_form, when a local copy would be gone.
    EntryLine& line = entry_lines[static_cast<size_t>(i)];
    const int row = kFirstLineRow + i;
    entry_details_field(row, kDetailsColumn, &line.details);
    // The VAT code help is asked for on the first line here, and again on the VAT line below.
    amount_fields(row, &line.received, &line.paid, &line.nominal, &line.vat_code, i == 0);
  }
  w4text_at(kVatLineRow, 1, "VAT Recd/paid");
  amount_fields(kVatLineRow, &vat_line.received, &vat_line.paid, &vat_line.nominal,
                &vat_line.vat_code, true);
  write_notes(kFooter);
}

// Adds up the columns and writes the totals under them.
void show_totals() {
  EntryTotals& t = entry_totals;
  // Assigning the VAT amounts first restarts the sums, so an earlier turn's totals are not carried
  // in. With one line of 100 received and VAT of 17.5 received, the totals are 117.5 received, 0
  // paid and a difference of 117.5.
  t.received = vat_line.received;
  t.paid = vat_line.paid;
  for (const EntryLine& line : entry_lines) {
    t.received += line.received;
    t.paid += line.paid;
  }
  t.difference = t.received - t.paid;
  w4double_at(kTotalsRow, kReceivedColumn, t.received, kAmountWidth, kDecimals);
  w4double_at(kTotalsRow, kPaidColumn, t.paid, kAmountWidth, kDecimals);
  w4double_at(kTotalsRow, kNominalColumn, t.difference, kAmountWidth, kDecimals);
}

// One posting per line with received + paid above 0, then the VAT posting
// when the VAT line has one; all for the grid's account, reference, date and
// period.
std::vector<LedgerPosting> grid_postings() {
  // Each posting starts as a copy of this header, so what is not set later stays 0: the VAT
  // amounts on an analysis line, the net amounts on the VAT posting, and `reconciled` on both.
  LedgerPosting header;
  header.reference = cash_reference;
  header.account = cashbook_number;
  header.date = cash_date;
  header.period = entry_period;
  std::vector<LedgerPosting> out;
  for (const EntryLine& line : entry_lines) {
    // The test is on the sum, so a line with details but no amounts gives no posting, and neither
    // does one with 30 received and -30 paid.
    if (line.received + line.paid <= 0) continue;
    LedgerPosting p = header;
    p.details = line.details;
    p.vat_code = line.vat_code;
    p.net_received = line.received;
    p.net_paid = line.paid;
    p.nominal = line.nominal;
    out.push_back(p);
  }
  if (vat_line.received + vat_line.paid > 0) {
    LedgerPosting p = header;
    p.details = "VAT Recd/Paid";
    p.vat_code = vat_line.vat_code;
    p.vat_received = vat_line.received;
    p.vat_paid = vat_line.paid;
    p.nominal = vat_line.nominal;
    out.push_back(p);
  }
  return out;
}

// The first reading; when Esc ended it, the totals and a box, whatever key
// ended it the second reading. The totals are not added up again after the
// corrections.
void read_grid() {
  show_grid();
  if (g4run_form() == kEsc) {
    show_totals();
    w4notice("Modify entries & press ESC to finish", {"Press key to continue"});
  }
  // Reads the same fields again with what was typed still in them, since show_form_window set them
  // to be kept after a reading.
  g4run_form();
}

}  // namespace

void multiple_entry_action() {
  take_down_current();
  d4open_table("PLAXON3");
  i4attach("PLX32");
  i4attach("PLX33");
  i4attach("PLX34");
  i4attach("PLX35");
  v4row_hook(nullptr);
  multiple_entry();
}

void multiple_entry() { run_posting_dialogue(reset_grid, read_grid, multiple_entry_confirm); }

DialogueTurn multiple_entry_confirm() {
  // grid_postings is passed uncalled, so the postings are built after the yes and hold the
  // corrections of the second reading.
  return confirm_postings("Do you want to post entries ?", "Do you want to post more entries ?",
                          grid_postings);
}
