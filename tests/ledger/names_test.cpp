// Names entered on the names screen, and the look-ups that show them beside
// the account and nominal numbers of the entry forms and the nominal heading.
#include <string>

#include "ledger/entry_actions.h"
#include "ledger/names_lookup.h"
#include "ledger/names_screen.h"
#include "reports/name_look_ups.h"
#include "tests/ledger/entry_keys.h"
#include "tests/ledger/ledger_fixture.h"

namespace ledger_test {
namespace {

// Names form keys: account, nominal code, name, four address lines.
std::string name_keys(std::string_view account, std::string_view nominal,
                      std::string_view name) {
  return fill({{account, 3}, {nominal, 3}, {name, 15}, {"", 20}, {"", 20}, {"", 20}, {"", 20}});
}

// Receipts form keys for a posting to `account` with nominal code `nominal`.
std::string receipt_keys(std::string_view account, std::string_view nominal) {
  return fill({{"INV001", kRef}, {account, kAcc}, {"050393", kDate}, {"01", kPeriod},
               {"Names test", kDetails}, {"0", kCode}, {"10.00", kAmount}, {"", kAmount},
               {nominal, kNominal}, {"00", kRec}});
}

class NamesTest : public LedgerTest {
 protected:
  void add_names() {
    EXPECT_TRUE(run(names_screen, "A" + name_keys("100", "0", "Smith Joinery") + "A" +
                                      name_keys("0", "400", "Sales") + "A" +
                                      name_keys("500", "500", "Timber Supplies") + "X"));
  }
};

TEST_F(NamesTest, NamesShowBesideTheNumbersOnTheEntryForms) {
  add_names();
  struct Case {
    const char* account;
    const char* nominal;
    const char* account_name;
    const char* nominal_name;
  } cases[] = {
      {"100", "400", "Smith Joinery       ", "Sales               "},
      {"500", "500", "Timber Supplies     ", "Timber Supplies     "},
      {"200", "400", " Not found ????     ", "Sales               "},
      {"100", "401", "Smith Joinery       ", " Not found ????     "},
      // A record that names only an account carries nominal code 0.
      {"999", "0", " Not found ????     ", "Smith Joinery       "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account) + "/" + c.nominal);
    fresh_screen();
    // The script ends with the saved record shown on the form: form rows 3 and
    // 12, column 50, are screen rows 5 and 14, column 51.
    EXPECT_FALSE(run(receipts_entry, "A" + receipt_keys(c.account, c.nominal)));
    EXPECT_EQ(screen_text(5, 51, 20), c.account_name) << screen_dump();
    EXPECT_EQ(screen_text(14, 51, 20), c.nominal_name) << screen_dump();
  }
}

TEST_F(NamesTest, NamesScreenShowsTheNamesInAlphabeticalOrder) {
  add_names();
  // Z switches to the browse view: one name per row from window row 3.
  EXPECT_FALSE(run(names_screen, "ZT"));
  EXPECT_EQ(screen_text(5, 53, 15), "Sales          ") << screen_dump();
  EXPECT_EQ(screen_text(6, 53, 15), "Smith Joinery  ");
  EXPECT_EQ(screen_text(7, 53, 15), "Timber Supplies");
  expect_texts({{1, 58, " Browse names  "}, {3, 53, "Allnames "}, {3, 71, "A/c"}, {3, 75, "Nom"}},
               "names list");
}

TEST_F(NamesTest, LookUpsLeaveTheLedgerWhereItWas) {
  add_names();
  EXPECT_TRUE(run(receipts_entry, "A" + receipt_keys("100", "400") + "A" +
                                      receipt_keys("500", "999") + "X"));
  d4pick_table(book_handles.ledger_table);
  ASSERT_EQ(d4goto_record(1), 0);
  const int w = w4box_new(5, 0, 20, 79);
  w4show(w);
  // Written over what was there before: the blank between number and name too.
  const std::string before(30, '#');
  w4text_at(0, 0, before.c_str());
  w4text_at(1, 0, before.c_str());
  w4text_at(0, 0, "");
  print_nominal_heading();
  EXPECT_EQ(d4pick_table(-1), book_handles.ledger_table);
  EXPECT_EQ(d4record_number(), 1);
  ASSERT_EQ(d4goto_record(2), 0);
  w4text_at(1, 0, "");
  print_nominal_heading();
  EXPECT_EQ(d4record_number(), 2);
  EXPECT_EQ(screen_text(5, 0, 25), "400 Sales               #");
  EXPECT_EQ(screen_text(6, 0, 21), std::string(kNameNotFound) + "#");
}

}  // namespace
}  // namespace ledger_test
