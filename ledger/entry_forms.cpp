/*
 * Describes the ledger entry forms as tables and builds them with one routine. A table gives, line
 * by line, a label, the function that adds its field and an optional help text; build_form draws
 * the box, walks the table and then puts up the notes. The receipts and payments forms pick their
 * lines by row number out of the full data entry table. Record fields take their handles from
 * book_handles at the time a form is built, so the handles have to be set before that.
 */
#include "ledger/entry_forms.h"

#include <initializer_list>
#include <span>

#include "data/status_lines.h"
#include "data/book_handles.h"
#include "ledger/vat_hooks.h"
#include "toolkit/g4.h"
#include "toolkit/w4.h"

namespace {

// One label and the entry field after it. Fields are read in table order.
struct FormLine {
  // Also what build_form filters on: lines that share a row, such as the two on row 9 of
  // kGrossVat, would be kept or dropped together.
  int row;
  const char* label;
  int label_column;
  // A function rather than a handle, so that a line can add a ledger field, a program variable or
  // a yes/no flag through the same call.
  void (*add_field)(int row, int column);
  int field_column;
  // Null when the field has no help text; build_form then makes no g4help_line call.
  const char* help;
};

// Plain text put at column 1. Notes are not filtered by row, so a form that leaves out lines still
// shows all of its notes.
struct FormNote {
  int row;
  const char* text;
};

// A field on the ledger record: the table field's own width and decimals;
// only dates get a picture.
void record_field(int row, int column, int handle, const char* picture = nullptr) {
  g4data_field(row, column, handle);
  if (picture) g4template(picture);
}

// Reached by call, not copied into the tables: those are constexpr and hold function addresses,
// while the handles are known only at run time.
const BookHandles& b() { return book_handles; }

void reference(int r, int c) { record_field(r, c, b().cashref2); }
void account(int r, int c) { record_field(r, c, b().acc_no); }
void date(int r, int c) { record_field(r, c, b().date, "DD/MM/YY"); }
void period(int r, int c) { record_field(r, c, b().period); }
void details(int r, int c) { record_field(r, c, b().details); }
void vat_code(int r, int c) { record_field(r, c, b().vat_code); }
void net_received(int r, int c) { record_field(r, c, b().netrecd); }
void vat_received(int r, int c) { record_field(r, c, b().vatrecd); }
void net_paid(int r, int c) { record_field(r, c, b().netpaid); }
void vat_paid(int r, int c) { record_field(r, c, b().vatpaid); }
void nominal(int r, int c) { record_field(r, c, b().nl_no); }
void reconciled(int r, int c) { record_field(r, c, b().bank_rec); }
// Bound to a program variable, which has no table field to take a width from, so the width of 8 is
// given here.
void gross_in(int r, int c) {
  g4double_field(r, c, &gross_receivable);
  g4sizes(8, 8);
}
void gross_out(int r, int c) {
  g4double_field(r, c, &gross_payable);
  g4sizes(8, 8);
}
// The form shows whatever the flag holds when it is built; net_entry sets it to 0 before running
// its screen.
void ask_vat(int r, int c) { g4yesno_field(r, c, &calculate_vat_flag); }

constexpr const char* kPeriodHelp = "This is used for period & VAT analysis";
constexpr const char* kVatCodeHelp =
    "0 for outside scope,1 for 17.5% purchases, 5 for 17.5% sales etc";
constexpr const char* kReceivableHelp =
    "Usage:-Cashbook Receipts,Sales Invoices or Purchase Credit Notes";
constexpr const char* kPayableHelp =
    "Usage:-Cashbook Payments,Purchase Invoices or Sales Credit Notes";
constexpr const char* kCalculated = "The program will calculate this amount.";
constexpr const char* kClearedHelp =
    "When item has cleared through bank enter period details as above";
constexpr const char* kZeroDefaults = "NB Press return to enter 0 defaults";
constexpr const char* kSingleEntry = "NB Single entry transations only.";

// Shared by three forms. receipts_form and payments_form name these rows in their lists, so a line
// moved to another row drops out of both forms unless the lists are changed with it.
constexpr FormLine kDataEntry[] = {
    {2, "Cash Reference", 1, reference, 20, nullptr},
    {3, "Account Number", 1, account, 20, nullptr},
    {4, "Date ", 1, date, 20, nullptr},
    {5, "Period", 1, period, 20, kPeriodHelp},
    {6, "Details", 1, details, 20, nullptr},
    {7, "VAT Code", 1, vat_code, 20, kVatCodeHelp},
    {8, "DR Net Amount Receivable", 1, net_received, 30,
     "Usage:-Cashbook Receipts,Sales Invoices or Purchase Credit Notes, jnls etc"},
    {9, "DR VAT Amount Receivable", 1, vat_received, 30, kReceivableHelp},
    {10, "CR Net Amount Payable", 1, net_paid, 35, kPayableHelp},
    {11, "CR VAT Amount Payable", 1, vat_paid, 35, kPayableHelp},
    {12, "Nominal Account No", 1, nominal, 32, nullptr},
    {13, "Bank or Account reconciliation", 1, reconciled, 32,
     "Useage:- Bank , Sales or Purchase Reconciliation.Put period received here."},
};
constexpr FormNote kDataEntryNotes[] = {{17, kZeroDefaults}, {18, kSingleEntry}};

// Keeps the row numbers of kDataEntry and leaves rows 7, 9 and 11 empty, where the VAT code and
// the two VAT amounts would stand.
constexpr FormLine kNonVat[] = {
    {2, "Reference", 1, reference, 20, nullptr},
    {3, "Account Number", 1, account, 20, nullptr},
    {4, "Date ", 1, date, 20, nullptr},
    {5, "Period", 1, period, 20, kPeriodHelp},
    {6, "Details", 1, details, 20, nullptr},
    {8, "DR Net Amount Receivable", 1, net_received, 30,
     "Usage:-Cashbook Receipts,Sales Invoices or Purchase Credit Notes, jnls etc"},
    {10, "CR Net Amount Payable", 1, net_paid, 35,
     "Usage:-Cashbook Payments,Purchase Invoices or Sales Credit Notes,jnls etc"},
    {12, "Nominal Account No", 1, nominal, 32, nullptr},
    {13, "Bank or Account reconciliation", 1, reconciled, 32, kClearedHelp},
};
constexpr FormNote kNonVatNotes[] = {{18, kZeroDefaults}, {19, kSingleEntry}};

// Row 7 holds two fields. Since table order is reading order, the VAT question comes straight
// after the VAT code and before the amounts.
constexpr FormLine kNetVat[] = {
    {2, "Reference", 1, reference, 20, nullptr},
    {3, "Account Number", 1, account, 20, nullptr},
    {4, "Date ", 1, date, 20, nullptr},
    {5, "Period", 1, period, 20, kPeriodHelp},
    {6, "Details", 1, details, 20, nullptr},
    {7, "VAT Code", 1, vat_code, 20, kVatCodeHelp},
    {7, "Calculate VAT?", 23, ask_vat, 40, "Enter Y or T to calculate VAT on net"},
    {8, "Dr Net Amount Receivable", 1, net_received, 25, nullptr},
    {9, "Dr VAT Amount Receivable", 1, vat_received, 25, kCalculated},
    {10, "Cr Net Amount Payable", 1, net_paid, 25, nullptr},
    {11, "Cr VAT Amount Payable", 1, vat_paid, 25, kCalculated},
    {12, "Nominal Account No", 1, nominal, 22, nullptr},
    {13, "Bank reconciliation", 1, reconciled, 22, kClearedHelp},
};
constexpr FormNote kNetVatNotes[] = {{15, kZeroDefaults}};

// The gross amounts on rows 8 and 10 go to program variables; the net and VAT pairs beneath them,
// on rows 9 and 11, are fields of the ledger record.
constexpr FormLine kGrossVat[] = {
    {2, "Reference", 1, reference, 20, nullptr},
    {3, "Account Number", 1, account, 20, nullptr},
    {4, "Date ", 1, date, 20, nullptr},
    {5, "Period", 1, period, 20, kPeriodHelp},
    {6, "Details", 1, details, 20, nullptr},
    {7, "VAT Code", 1, vat_code, 20, kVatCodeHelp},
    {8, "Gross Amount Receivable", 1, gross_in, 25, nullptr},
    {9, "Net", 1, net_received, 5, kCalculated},
    {9, "VAT ", 20, vat_received, 25, kCalculated},
    {10, "Gross Amount Payable", 1, gross_out, 25, nullptr},
    {11, "Net", 1, net_paid, 5, kCalculated},
    {11, "VAT  ", 20, vat_paid, 25, kCalculated},
    {12, "Nominal Account No", 1, nominal, 22, nullptr},
    {13, "Bank or A/c rec", 1, reconciled, 22, kClearedHelp},
};
// A note is one row of text, so the sentence begun on row 16 runs on to 17, and the one on 18 to
// 19.
constexpr FormNote kGrossVatNotes[] = {
    {15, kZeroDefaults},
    {16, "This input facility will calculate the VAT & net payment"},
    {17, "or receipt"},
    {18, "This input form always shows gross values as"},
    {19, " nil after calculating the net & VAT"},
};

bool row_in(int row, std::initializer_list<int> rows) {
  for (int r : rows)
    if (r == row) return true;
  return false;
}

// Builds a form from the lines whose row is in `rows` (all when empty).
int build_form(const char* title, std::span<const FormLine> lines,
               std::span<const FormNote> notes, std::initializer_list<int> rows = {}) {
  const int window = w4box_new(1, 0, 23, 78);
  w4edge_chars(kDoubleBorder, attr::grey);
  w4heading(0, -1, title, attr::grey);
  w4keep_image();
  w4show(window);
  g4drop_fields(0);
  show_date_time();
  for (const FormLine& line : lines) {
    // The size test comes first because row_in finds nothing in an empty list, which would drop
    // all the lines instead of keeping them. With the receipts list, row 9 is found and added
    // while row 10 is skipped.
    if (rows.size() != 0 && !row_in(line.row, rows)) continue;
    w4text_at(line.row, line.label_column, line.label);
    line.add_field(line.row, line.field_column);
    // Like g4sizes, this names no field, so it has to come after add_field for the same line.
    if (line.help) g4help_line(line.help);
  }
  for (const FormNote& note : notes) w4text_at(note.row, 1, note.text);
  return w4make_current(-1);
}

}  // namespace

int data_entry_form() {
  return build_form(" Ue this screen to enter data ", kDataEntry, kDataEntryNotes);
}

// Leaves out rows 10 and 11, the payable amounts, so they cannot be typed on this form.
int receipts_form() {
  return build_form(" ENTER Cashbook Receipts,Sales Invoices or Purchase Credit Notes ",
                    kDataEntry, kDataEntryNotes, {2, 3, 4, 5, 6, 7, 8, 9, 12, 13});
}

// Leaves out rows 8 and 9, the receivable amounts. The remaining lines keep their places, so the
// form shows a gap between rows 7 and 10.
int payments_form() {
  return build_form(" ENTER Cashbook Payments,Purchase Invoices or Sales Credit Notes",
                    kDataEntry, kDataEntryNotes, {2, 3, 4, 5, 6, 7, 10, 11, 12, 13});
}

int non_vat_form() {
  return build_form(" Use this screen to enter NON VAT data ", kNonVat, kNonVatNotes);
}

int net_vat_form() {
  return build_form(" This screen will calculate the net VAT ", kNetVat, kNetVatNotes);
}

int gross_vat_form() {
  return build_form(" Use this screen to enter Gross amounts", kGrossVat, kGrossVatNotes);
}
