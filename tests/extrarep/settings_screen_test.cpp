// extrarep's report settings screen: its list and form laid out, the help
// lines, and a change made there taking effect in the report that follows.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "extrarep/profit_loss.h"
#include "extrarep/settings_screen.h"
#include "tests/extrarep/extrarep_fixture.h"
#include "toolkit/g4.h"
#include "toolkit/w4.h"

namespace extrarep_test {
namespace {

using Place = std::pair<int, int>;

std::vector<Place> fields_of(int window) {
  std::vector<Place> out;
  for (int f = g4first_field(window); f >= 0; f = g4next_field(f))
    out.emplace_back(g4field_row(f), g4field_column(f));
  return out;
}

using SettingsScreenTest = ExtraTest;

TEST_F(SettingsScreenTest, TheListHasItsHeadingsBlinkingTitleAndFields) {
  script_start();
  const int window = extra_settings_list();
  ledger_test::expect_texts(
      {{1, 20, " There should be only one option entry "},
       {2, 2, "Date & Time 05/03/93 14:07:09"},
       {2, 41, "Unused Memory left "},
       {3, 1, "Opt From Acc  To Acc  From Per  To Per  Page  Pause  Reptype   PrintAdd"}},
      "settings list");
  EXPECT_EQ(screen_attr(1, 20), 135);
  EXPECT_EQ(screen_char(1, 0), 0xC9);
  EXPECT_EQ(screen_char(20, 0), 0xC8);  // bottom border on row 20
  EXPECT_EQ(screen_char(20, 78), 0xBC);
  const std::vector<Place> expected = {{-1, 1},  {-1, 4},  {-1, 14}, {-1, 22}, {-1, 32},
                                       {-1, 40}, {-1, 46}, {-1, 53}, {-1, 63}};
  EXPECT_EQ(fields_of(window), expected);
}

TEST_F(SettingsScreenTest, TheFormHasItsLabelsNotesAndFieldsInReadingOrder) {
  script_start();
  const int window = extra_settings_form();
  // Inner area from screen (2, 1).
  ledger_test::expect_texts(
      {{1, 19, " Use this screen to enter or modify data "},
       {2, 2, "Date & Time 05/03/93 14:07:09"},
       {4, 2, "Option "},
       {5, 2, "Your Name"},
       {6, 2, "                   "},  // no address lines
       {10, 2, "From Account No"},
       {11, 2, "To Account No"},
       {12, 2, "From Period No"},
       {13, 2, "To Period No"},
       {14, 2, "Break  at line no"},
       {15, 2, "Pause at line "},
       {16, 2, "Print your name & address ?"},
       {17, 2, "Report type "},
       {18, 2, "                   "},  // no VAT rates
       {19, 2, "NB, MODIFY to suit your reporting requirements "},
       {20, 2, "ie Report type 0 is for screen & Report type 1 is for printer"}},
      "settings form");
  EXPECT_EQ(screen_attr(1, 19), 7);
  EXPECT_EQ(screen_char(23, 0), 0xC8);
  const std::vector<Place> expected = {{2, 20},  {3, 20},  {8, 20},  {9, 20},  {10, 20},
                                       {11, 20}, {12, 20}, {13, 25}, {14, 35}, {15, 20}};
  EXPECT_EQ(fields_of(window), expected);
}

TEST_F(SettingsScreenTest, EachFieldShowsItsHelpLine) {
  const std::pair<int, const char*> cases[] = {
      {0, "Enter 1 here -ONLY one record needed"},
      {1, ""},
      {2, "For Analysis reports only."},
      {3, "For Analysis reports only."},
      {4, "For VAT Summary and Analysis reports only."},
      {5, "For VAT Summary and Analysis reports only."},
      {6, "Try 23 for screen, 54 or 60 for printer"},
      {7, "Enter 1 if you wish to pause at page break"},
      {8, "Enter 1 to print your name & address for statements & account history"},
      {9, "Enter 0 for screen or 1 for printer"},
  };
  for (const auto& [enters, help] : cases) {
    script_start();
    // Modify, then Enter past the fields before this one.
    EXPECT_FALSE(run(extra_settings_screen, "M" + std::string(static_cast<size_t>(enters), '\r')));
    std::string line = help;
    line.resize(80, ' ');
    EXPECT_EQ(screen_row(24), line) << "field " << enters << "\n" << screen_dump();
  }
}

TEST_F(SettingsScreenTest, AReportTypeChangedThereTakesEffectInTheReport) {
  Settings s;
  set_options(s);
  script_start();
  // Modify, Enter past the nine fields before REPTYPE, 1 in it ends the form,
  // Exit: the report that follows goes to the printer.
  EXPECT_TRUE(run([] { run_report(profit_loss_report); }, "M" + std::string(9, '\r') + "1X"));
  EXPECT_EQ(script_stdout(), "");
  dos_close_printer();
  const std::string printed = read_file("PRINTER.PRN");
  EXPECT_NE(printed.find("BALANCE SHEET"), std::string::npos);
  EXPECT_EQ(printed.back(), '\f');
  // Row 10, column 10 of the report window, whose corner is (1, 1).
  EXPECT_EQ(screen_text(11, 11, 29), "Output to Printer.Please wait") << screen_dump();
}

}  // namespace
}  // namespace extrarep_test
