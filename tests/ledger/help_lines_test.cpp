// The help line each form shows on row 24 while the cursor is in a field.
#include <string>
#include <vector>

#include "data/options_screens.h"
#include "ledger/entry_actions.h"
#include "ledger/names_screen.h"
#include "tests/ledger/ledger_fixture.h"

namespace ledger_test {
namespace {

// One field and the help expected there. The command and the Enters are typed as a single script:
// "A" with field 3 becomes A and three Enters, which leaves the cursor in the fourth field, the
// period. The number is therefore a zero-based position in the form's reading order, and adding or
// moving a field shifts the cases after it.
struct HelpCase {
  const char* form;
  void (*action)();
  const char* command;  // A adds a blank record, M modifies the current one
  int field;            // how many fields Enter passes first
  const char* help;     // "" for a field without help
};

const char* const kPeriod = "This is used for period & VAT analysis";
const char* const kCode = "0 for outside scope,1 for 17.5% purchases, 5 for 17.5% sales etc";
// Expected in both VAT amounts of the net form, and in net and VAT cells of the gross form.
const char* const kCalculated = "The program will calculate this amount.";
const char* const kCleared = "When item has cleared through bank enter period details as above";

// A selection of fields, not all of them. Cases with "" matter as much as the others: they show
// that help from a field passed on the way is cleared. The options forms use M because new books
// already hold their one options record.
const std::vector<HelpCase> kCases = {
    {"data entry", data_entry, "A", 0, ""},
    {"data entry", data_entry, "A", 3, kPeriod},
    {"data entry", data_entry, "A", 5, kCode},
    {"data entry", data_entry, "A", 6,
     "Usage:-Cashbook Receipts,Sales Invoices or Purchase Credit Notes, jnls etc"},
    {"data entry", data_entry, "A", 7, "Usage:-Cashbook Receipts,Sales Invoices or Purchase Credit Notes"},
    {"data entry", data_entry, "A", 8, "Usage:-Cashbook Payments,Purchase Invoices or Sales Credit Notes"},
    {"data entry", data_entry, "A", 9, "Usage:-Cashbook Payments,Purchase Invoices or Sales Credit Notes"},
    {"data entry", data_entry, "A", 10, ""},
    {"data entry", data_entry, "A", 11,
     "Useage:- Bank , Sales or Purchase Reconciliation.Put period received here."},
    {"receipts", receipts_entry, "A", 7, "Usage:-Cashbook Receipts,Sales Invoices or Purchase Credit Notes"},
    {"receipts", receipts_entry, "A", 8, ""},
    {"payments", payments_entry, "A", 6, "Usage:-Cashbook Payments,Purchase Invoices or Sales Credit Notes"},
    {"non-VAT", non_vat_entry, "A", 5,
     "Usage:-Cashbook Receipts,Sales Invoices or Purchase Credit Notes, jnls etc"},
    {"non-VAT", non_vat_entry, "A", 6,
     "Usage:-Cashbook Payments,Purchase Invoices or Sales Credit Notes,jnls etc"},
    {"non-VAT", non_vat_entry, "A", 8, kCleared},
    {"net", net_entry, "A", 6, "Enter Y or T to calculate VAT on net"},
    {"net", net_entry, "A", 7, ""},
    {"net", net_entry, "A", 8, kCalculated},
    {"net", net_entry, "A", 10, kCalculated},
    {"net", net_entry, "A", 12, kCleared},
    {"gross", gross_entry, "A", 6, ""},
    {"gross", gross_entry, "A", 7, kCalculated},
    {"gross", gross_entry, "A", 8, kCalculated},
    {"gross", gross_entry, "A", 11, kCalculated},
    {"gross", gross_entry, "A", 13, kCleared},
    {"names", names_screen, "A", 0,
     "NB.. 1 to 99 for cashbooks,100 to 499 Sales A/cs & 500 to 999 Purchases A/cs"},
    {"names", names_screen, "A", 1, ""},
    {"names", names_screen, "A", 2, "This is used for Account and Nominal Names"},
    {"names", names_screen, "A", 3, "Enter address if needed."},
    {"names", names_screen, "A", 4, ""},
    {"options", options_screen, "M", 0, "Enter 1 here -ONLY one record needed"},
    {"options", options_screen, "M", 6, "For Analysis reports only."},
    {"options", options_screen, "M", 7, "For Analysis reports only."},
    {"options", options_screen, "M", 8, "For VAT Summary and Analysis reports only."},
    {"options", options_screen, "M", 9, "For VAT Summary and Analysis reports only."},
    {"options", options_screen, "M", 10, "Try 23 for screen, 54 or 60 for printer . "},
    {"options", options_screen, "M", 11, "Enter 1 if you wish to pause at page break"},
    {"options", options_screen, "M", 12,
     "Enter 1 to print your name & address for Statements & Account History"},
    {"options", options_screen, "M", 13, "Enter 0 for screen or 1 for printer"},
    {"options", options_screen, "M", 14, ""},
    {"report settings", report_settings_screen, "M", 2, "For Analysis reports only."},
    {"report settings", report_settings_screen, "M", 9, "Enter 0 for screen or 1 for printer"},
};

class HelpLinesTest : public LedgerTest {};

// All cases share the books opened by SetUp; only the screen, the toolkit and the script start
// afresh for each.
TEST_F(HelpLinesTest, EachFieldShowsItsHelpLine) {
  for (const HelpCase& c : kCases) {
    SCOPED_TRACE(std::string(c.form) + " field " + std::to_string(c.field));
    // The previous action was cut off in the middle of a field, so its windows and its help line
    // have to be cleared away first.
    fresh_screen();
    // False is the wanted result: the keys run out while the field waits for input, and the
    // exception leaves the screen as the user would see it at that moment. True would mean that
    // the action had ended before the field was looked at.
    EXPECT_FALSE(run(c.action, c.command + std::string(static_cast<size_t>(c.field), '\r')));
    std::string expected = c.help;
    // Padded to the full width of the screen, so the tail of a longer earlier help line fails the
    // comparison, and "" stands for a completely blank row.
    expected.resize(80, ' ');
    EXPECT_EQ(screen_row(24), expected) << screen_dump();
  }
}

}  // namespace
}  // namespace ledger_test
