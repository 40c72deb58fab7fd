// Layout of the entry forms, the names form and the options forms: every
// label and note at its place, the title on the border, the date and time
// line, and the entry fields in reading order at their places.
#include <string>
#include <utility>
#include <vector>

#include "data/options_screens.h"
#include "data/status_lines.h"
#include "ledger/accounts_list.h"
#include "ledger/entry_forms.h"
#include "ledger/names_screen.h"
#include "tests/ledger/ledger_fixture.h"

namespace ledger_test {
namespace {

using Place = std::pair<int, int>;  // (row, column) inside the form window

// The expected layout of one form, compared with the screen by check_form once the routine has
// drawn it. Two coordinate systems meet here: the title and the border are given in screen cells,
// while texts and fields count from the window's inner (0, 0). With top 2 and left 1, a text at
// (3, 1) is looked for at screen row 5, column 2.
struct FormCase {
  const char* name;
  // Draws the form and returns its window, whose fields are then listed. It is called with no keys
  // queued, so it has to return without waiting for input.
  int (*routine)();
  int top, left;  // screen position of the window's inner (0, 0)
  int right;      // screen column of the right border
  const char* title;
  int title_column;  // screen column of the title on the border row
  // Each text is compared over exactly its own length, trailing blanks included. Cells that no
  // entry covers are not checked, so a label that must be absent needs an entry made of blanks.
  // The views own no characters; the tables below use string literals, which last for the whole
  // run.
  std::vector<TextAt> texts;  // inside the window
  std::vector<Place> fields;  // in reading order
};

// Follows the window's chain of fields until a negative handle ends it; a window whose first
// handle is negative gives an empty list. The order of the chain is kept, not sorted, because that
// order is part of what the tests compare.
std::vector<Place> fields_of(int window) {
  std::vector<Place> out;
  for (int f = g4first_field(window); f >= 0; f = g4next_field(f))
    out.emplace_back(g4field_row(f), g4field_column(f));
  return out;
}

// Only EXPECT checks are used, so a mismatch does not hide later ones and the next form is still
// tried. The trace names the form, since every case fails on the same source lines.
void check_form(const FormCase& c) {
  SCOPED_TRACE(c.name);
  // Has to come before the routine draws: text left by the previous case could satisfy a check for
  // a missing label, or spoil an entry that expects blanks.
  fresh_screen();
  const int window = c.routine();
  // The border lies one cell outside the inner area. For top 2 and left 1 the title is on row 1
  // and the left border in column 0.
  const int title_row = c.top - 1;
  EXPECT_EQ(screen_text(title_row, c.title_column, cells(c.title)), c.title) << screen_dump();
  EXPECT_EQ(screen_attr(title_row, c.title_column), 7);
  // The double border in attribute 7.
  EXPECT_EQ(screen_char(title_row, c.left - 1), 0xC9);
  // This cell, just right of the corner, must still be plain border, so a title has to start
  // further right; the leftmost one in the tables starts in column 7.
  EXPECT_EQ(screen_char(title_row, c.left), 0xCD);
  EXPECT_EQ(screen_char(c.top, c.left - 1), 0xBA);
  EXPECT_EQ(screen_attr(c.top, c.left - 1), 7);
  // The bottom border is expected on row 23 whatever the case says, which leaves inner rows 0 to
  // 20 when top is 2. A window of another height needs its own checks, as the options list has
  // below.
  EXPECT_EQ(screen_char(23, c.left - 1), 0xC8);
  EXPECT_EQ(screen_char(title_row, c.right), 0xBB);
  EXPECT_EQ(screen_char(23, c.right), 0xBC);
  EXPECT_EQ(screen_attr(23, c.right), 7);
  for (const TextAt& t : c.texts)
    EXPECT_EQ(screen_text(c.top + t.row, c.left + t.column, cells(t.text)), t.text)
        << "at (" << t.row << ", " << t.column << ")\n"
        << screen_dump();
  // The lists are compared whole, so an extra, missing or reordered field fails, unlike a stray
  // text, which goes unnoticed unless an entry covers its cells.
  EXPECT_EQ(fields_of(window), c.fields);
}

// Places inside the window, for the fixture's clock of 5 March 1993, day before month. The label
// takes columns 1 to 11, the date 13 to 20 and the time 22 to 29. A test that sets another clock
// cannot use these entries.
const TextAt kDateLine[] = {{0, 1, "Date & Time"}, {0, 13, "05/03/93"}, {0, 22, "14:07:09"}};

// Takes the form's own entries by value and puts the date line's three in front, so a table lists
// only what is particular to its form.
std::vector<TextAt> with_date_line(std::vector<TextAt> texts) {
  texts.insert(texts.begin(), std::begin(kDateLine), std::end(kDateLine));
  return texts;
}

class FormsLayoutTest : public LedgerTest {};

// The six forms share most of rows 2 to 13 and differ in their amount fields. Receipts has no
// fields on rows 10 and 11, payments none on rows 8 and 9, and non-VAT none on rows 7, 9 and 11.
// Net VAT adds a second field on row 7, at column 40, and gross VAT has two fields each on rows 9
// and 11.
TEST_F(FormsLayoutTest, EntryForms) {
  // Entries of blanks check that a label of the full form is gone. The 21 blanks on rows 10 and 11
  // of receipts are as wide as "CR Net Amount Payable", and the 24 on rows 8 and 9 of payments as
  // wide as "DR Net Amount Receivable".
  const std::vector<FormCase> cases = {
      {"data entry", data_entry_form, 2, 1, 78, " Ue this screen to enter data ", 24,
       with_date_line({{2, 1, "Cash Reference"},
                       {3, 1, "Account Number"},
                       {4, 1, "Date "},
                       {5, 1, "Period"},
                       {6, 1, "Details"},
                       {7, 1, "VAT Code"},
                       {8, 1, "DR Net Amount Receivable"},
                       {9, 1, "DR VAT Amount Receivable"},
                       {10, 1, "CR Net Amount Payable"},
                       {11, 1, "CR VAT Amount Payable"},
                       {12, 1, "Nominal Account No"},
                       {13, 1, "Bank or Account reconciliation"},
                       {17, 1, "NB Press return to enter 0 defaults"},
                       {18, 1, "NB Single entry transations only."}}),
       {{2, 20}, {3, 20}, {4, 20}, {5, 20}, {6, 20}, {7, 20},
        {8, 30}, {9, 30}, {10, 35}, {11, 35}, {12, 32}, {13, 32}}},
      {"receipts", receipts_form, 2, 1, 78,
       " ENTER Cashbook Receipts,Sales Invoices or Purchase Credit Notes ", 7,
       with_date_line({{2, 1, "Cash Reference"},
                       {3, 1, "Account Number"},
                       {4, 1, "Date "},
                       {5, 1, "Period"},
                       {6, 1, "Details"},
                       {7, 1, "VAT Code"},
                       {8, 1, "DR Net Amount Receivable"},
                       {9, 1, "DR VAT Amount Receivable"},
                       {10, 1, "                     "},
                       {11, 1, "                     "},
                       {12, 1, "Nominal Account No"},
                       {13, 1, "Bank or Account reconciliation"},
                       {17, 1, "NB Press return to enter 0 defaults"},
                       {18, 1, "NB Single entry transations only."}}),
       {{2, 20}, {3, 20}, {4, 20}, {5, 20}, {6, 20}, {7, 20}, {8, 30}, {9, 30}, {12, 32}, {13, 32}}},
      {"payments", payments_form, 2, 1, 78,
       " ENTER Cashbook Payments,Purchase Invoices or Sales Credit Notes", 7,
       with_date_line({{2, 1, "Cash Reference"},
                       {3, 1, "Account Number"},
                       {4, 1, "Date "},
                       {5, 1, "Period"},
                       {6, 1, "Details"},
                       {7, 1, "VAT Code"},
                       {8, 1, "                        "},
                       {9, 1, "                        "},
                       {10, 1, "CR Net Amount Payable"},
                       {11, 1, "CR VAT Amount Payable"},
                       {12, 1, "Nominal Account No"},
                       {13, 1, "Bank or Account reconciliation"},
                       {17, 1, "NB Press return to enter 0 defaults"},
                       {18, 1, "NB Single entry transations only."}}),
       {{2, 20}, {3, 20}, {4, 20}, {5, 20}, {6, 20}, {7, 20}, {10, 35}, {11, 35}, {12, 32}, {13, 32}}},
      {"non-VAT", non_vat_form, 2, 1, 78, " Use this screen to enter NON VAT data ", 20,
       with_date_line({{2, 1, "Reference"},
                       {3, 1, "Account Number"},
                       {4, 1, "Date "},
                       {5, 1, "Period"},
                       {6, 1, "Details"},
                       {7, 1, "        "},
                       {8, 1, "DR Net Amount Receivable"},
                       {10, 1, "CR Net Amount Payable"},
                       {12, 1, "Nominal Account No"},
                       {13, 1, "Bank or Account reconciliation"},
                       {18, 1, "NB Press return to enter 0 defaults"},
                       {19, 1, "NB Single entry transations only."}}),
       {{2, 20}, {3, 20}, {4, 20}, {5, 20}, {6, 20}, {8, 30}, {10, 35}, {12, 32}, {13, 32}}},
      {"net VAT", net_vat_form, 2, 1, 78, " This screen will calculate the net VAT ", 19,
       with_date_line({{2, 1, "Reference"},
                       {3, 1, "Account Number"},
                       {4, 1, "Date "},
                       {5, 1, "Period"},
                       {6, 1, "Details"},
                       {7, 1, "VAT Code"},
                       {7, 23, "Calculate VAT?"},
                       {8, 1, "Dr Net Amount Receivable"},
                       {9, 1, "Dr VAT Amount Receivable"},
                       {10, 1, "Cr Net Amount Payable"},
                       {11, 1, "Cr VAT Amount Payable"},
                       {12, 1, "Nominal Account No"},
                       {13, 1, "Bank reconciliation"},
                       {15, 1, "NB Press return to enter 0 defaults"}}),
       {{2, 20}, {3, 20}, {4, 20}, {5, 20}, {6, 20}, {7, 20}, {7, 40},
        {8, 25}, {9, 25}, {10, 25}, {11, 25}, {12, 22}, {13, 22}}},
      {"gross VAT", gross_vat_form, 2, 1, 78, " Use this screen to enter Gross amounts", 20,
       with_date_line({{2, 1, "Reference"},
                       {3, 1, "Account Number"},
                       {4, 1, "Date "},
                       {5, 1, "Period"},
                       {6, 1, "Details"},
                       {7, 1, "VAT Code"},
                       {8, 1, "Gross Amount Receivable"},
                       {9, 1, "Net"},
                       {9, 20, "VAT "},
                       {10, 1, "Gross Amount Payable"},
                       {11, 1, "Net"},
                       {11, 20, "VAT  "},
                       {12, 1, "Nominal Account No"},
                       {13, 1, "Bank or A/c rec"},
                       {15, 1, "NB Press return to enter 0 defaults"},
                       {16, 1, "This input facility will calculate the VAT & net payment"},
                       {17, 1, "or receipt"},
                       {18, 1, "This input form always shows gross values as"},
                       {19, 1, " nil after calculating the net & VAT"}}),
       {{2, 20}, {3, 20}, {4, 20}, {5, 20}, {6, 20}, {7, 20}, {8, 25}, {9, 5}, {9, 25},
        {10, 25}, {11, 5}, {11, 25}, {12, 22}, {13, 22}}},
  };
  for (const FormCase& c : cases) check_form(c);
}

// The cases cover what a single date could hide: day and month in the right order, a two-digit
// year on both sides of 2000 (2026 gives 26, 2000 gives 00), leading zeros, and midnight as
// 00:00:00.
TEST_F(FormsLayoutTest, DateAndTimeLineFollowsThePlatformClock) {
  struct Case {
    ClockReading now;
    const char* line;
  } cases[] = {
      {{1993, 3, 5, 14, 7, 9}, "Date & Time 05/03/93 14:07:09"},
      {{2026, 12, 31, 9, 5, 7}, "Date & Time 31/12/26 09:05:07"},
      {{2000, 1, 1, 0, 0, 0}, "Date & Time 01/01/00 00:00:00"},
  };
  for (const Case& c : cases) {
    // Set before the form is drawn, because the line is read straight afterwards with nothing
    // redrawing it. The fixture's TearDown removes the fixed clock again.
    clock_set_fixed(&c.now);
    fresh_screen();
    data_entry_form();
    // Screen coordinates this time: (0, 1) inside the window is (2, 2) on the screen. Reading the
    // line as one text also checks the single blanks between label, date and time.
    expect_texts({{2, 2, c.line}}, c.line);
  }
}

// The names window is narrower: with its border in column 50 the inner columns are 0 to 48. Its
// note on row 14 starts in column 1 and shows 48 characters, exactly up to that edge.
TEST_F(FormsLayoutTest, NamesAndOptionsForms) {
  // The report settings form has the options form's title but 10 of its 24 fields. Its blank
  // entries test the first and last rows of the two blocks it leaves out, rows 4 to 7 and 16 to
  // 20. The 44 blanks on rows 16 and 20 reach over both label columns, since a ten-character label
  // at column 35 ends in column 44.
  const std::vector<FormCase> cases = {
      {"names", names_form, 2, 1, 50, "Enter or modify data", 15,
       with_date_line({{2, 1, "Account Number"},
                       {4, 1, "Nominal Account No"},
                       {6, 1, "Allnames "},
                       {7, 1, "Address:-"},
                       {8, 1, "Address:-"},
                       {9, 1, "Address:-"},
                       {10, 1, "Address:-"},
                       {12, 1, "SELECT INDEX to see Current names & Numbers"},
                       // The long note runs to the window's edge and wraps;
                       // the next note is written over what wrapped.
                       {14, 1, "NB.. 1 to 99 for cashbooks,100 to 499 Sales A/cs"},
                       {15, 0, " & 500 to 999 Purchases A/cs"},
                       {16, 0, "  "}}),
       {{2, 20}, {4, 20}, {6, 20}, {7, 20}, {8, 20}, {9, 20}, {10, 20}}},
      {"options", options_form, 2, 1, 78,
       " MODIFY this record to suit your Reporting requirements  ", 11,
       with_date_line({{0, 40, "Unused Memory left "},
                       {2, 1, "Option "},
                       {3, 1, "Your Name"},
                       {4, 1, "Your Address:-"},
                       {5, 1, "Your Address:-"},
                       {6, 1, "Your Address:-"},
                       {7, 1, "Your Address:-"},
                       {8, 1, "From Account No"},
                       {9, 1, "To Account No "},
                       {10, 1, "From Period No"},
                       {11, 1, "To Period No"},
                       {12, 1, "Break  at line no"},
                       {13, 1, "Pause at line "},
                       {14, 1, "Print Your Name & Address? "},
                       {15, 1, "Report type   "},
                       {15, 36, "nb 0 for screen 1 for printer "},
                       {16, 1, "Purchases VAT1 rate "},
                       {16, 35, "VAT2 rate "},
                       {17, 1, "Purchases VAT3 rate "},
                       {17, 35, "VAT4 rate "},
                       {18, 1, "Sales VAT5 rate "},
                       {18, 35, "VAT6 rate "},
                       {19, 1, "Sales VAT7 rate "},
                       {19, 35, "VAT8 rate "},
                       {20, 1, "Special VAT9 rate "},
                       {20, 35, "VAT Reg No"}}),
       {{2, 20}, {3, 20}, {4, 20}, {5, 20}, {6, 20}, {7, 20}, {8, 20}, {9, 20}, {10, 20},
        {11, 20}, {12, 30}, {13, 30}, {14, 30}, {15, 20}, {16, 25}, {16, 45}, {17, 25},
        {17, 45}, {18, 25}, {18, 45}, {19, 25}, {19, 45}, {20, 25}, {20, 55}}},
      {"report settings", options_short_form, 2, 1, 78,
       " MODIFY this record to suit your Reporting requirements  ", 11,
       with_date_line({{0, 40, "Unused Memory left "},
                       {2, 1, "Option "},
                       {3, 1, "Your Name"},
                       {4, 1, "              "},
                       {7, 1, "              "},
                       {8, 1, "From Account No"},
                       {9, 1, "To Account No "},
                       {10, 1, "From Period No"},
                       {11, 1, "To Period No"},
                       {12, 1, "Break  at line no"},
                       {13, 1, "Pause at line "},
                       {14, 1, "Print Your Name & Address? "},
                       {15, 1, "Report type   "},
                       {15, 36, "nb 0 for screen 1 for printer "},
                       {16, 1, "                                            "},
                       {20, 1, "                                            "}}),
       {{2, 20}, {3, 20}, {8, 20}, {9, 20}, {10, 20}, {11, 20}, {12, 30}, {13, 30},
        {14, 30}, {15, 20}}},
  };
  for (const FormCase& c : cases) check_form(c);
}

// Uses expect_texts, not check_form, so all the text places here are screen coordinates, one row
// and one column more than a border in column 0 would suggest for the window itself.
TEST_F(FormsLayoutTest, OptionsListHeadingsAndBlinkingTitle) {
  const int window = options_list();
  expect_texts({{1, 20, " There should be only one option entry "},
                {2, 2, "Date & Time"},
                {2, 41, "Unused Memory left "},
                {3, 1, "Opt From Acc  To Acc  From Per  To Per  Page  Pause  Reptype   Print Add"}},
               "options list");
  // 135 is the normal attribute 7 plus 128, the blink bit of a text-mode attribute.
  EXPECT_EQ(screen_attr(1, 20), 135);
  EXPECT_EQ(screen_char(14, 0), 0xC8);  // bottom border on row 14
  // The list's fields all report row -1, so only their columns tell them apart. There are nine,
  // one for each heading, each starting at its heading's first column or one cell away from it.
  std::vector<Place> expected = {{-1, 1},  {-1, 4},  {-1, 14}, {-1, 22}, {-1, 32},
                                 {-1, 40}, {-1, 46}, {-1, 53}, {-1, 62}};
  EXPECT_EQ(fields_of(window), expected);
}

TEST_F(FormsLayoutTest, AccountsListHeadingsFieldsAndStatusLines) {
  const int window = accounts_list();
  // Inner area from screen (2, 1); headings on window row 1.
  expect_texts({{1, 29, " Browse Accounts Data "},
                {2, 2, "Date & Time 05/03/93 14:07:09"},
                {2, 41, "Unused Memory left "},
                {3, 2, "Ref    A/C RecV Dr recd   Vatrecd Cr paid   Vatpaid   Details        NL  Per"}},
               "accounts list");
  EXPECT_EQ(screen_char(1, 79), 0xBB);  // the window runs to the screen's right edge
  // The free memory: six characters, a number, never the overflow stars.
  const std::string free_shown = screen_text(2, 61, 6);
  EXPECT_EQ(free_shown.find('*'), std::string::npos) << free_shown;
  // Leading blanks are skipped by stol, so a right-aligned figure is read too. A text with no
  // number makes it throw, which fails the test. The upper bound is the largest figure six cells
  // can hold.
  const long shown = std::stol(free_shown);
  EXPECT_GE(shown, 0);
  EXPECT_LE(shown, 999999);

  // With megabytes held free by the allocator the figure still fits.
  {
    // 4000 blocks of 1000 bytes are small enough to come from the allocator's heap. Freeing all
    // but the last leaves about 4 MB free there, well beyond six digits.
    std::vector<std::vector<char>> blocks(4000);
    for (auto& b : blocks) b.resize(1000);
    // Allocated after the blocks and kept alive, so that the freed memory is not at the top of the
    // heap, where the allocator could hand it back to the system and the free figure would stay
    // small.
    const std::vector<char> keep_heap_top(1000);
    // Swapping with an empty vector really releases the storage; clear() would keep the capacity.
    for (size_t i = 0; i + 1 < blocks.size(); ++i) std::vector<char>().swap(blocks[i]);
    // Draws the figure again in the open window; the cells still hold the earlier one until then.
    show_free_memory();
    EXPECT_EQ(screen_text(2, 61, 6), "999999");
  }

  // Eleven fields stand under ten headings, because "RecV" covers two: the field at column 12
  // under "Rec" and the one at column 15 under "V".
  std::vector<Place> expected = {{-1, 1},  {-1, 8},  {-1, 12}, {-1, 15}, {-1, 17}, {-1, 26},
                                 {-1, 35}, {-1, 44}, {-1, 54}, {-1, 70}, {-1, 74}};
  EXPECT_EQ(fields_of(window), expected);
}

}  // namespace
}  // namespace ledger_test
