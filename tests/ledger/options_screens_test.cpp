// The options screen and the report settings screen change the one options
// record: what is typed on either is what the readers of the record find.
#include <string>

#include "data/options_record.h"
#include "data/options_screens.h"
#include "tests/ledger/ledger_fixture.h"

namespace ledger_test {
namespace {

class OptionsScreensTest : public LedgerTest {
 protected:
  static long option_field(int field) {
    d4pick_table(book_handles.options_table);
    EXPECT_EQ(d4find_number(1.0), 0);
    return f4as_int(field);
  }
};

TEST_F(OptionsScreensTest, ReportSettingsChangeTheSameRecord) {
  // Modify, Enter past the nine fields before REPTYPE, type 1 in it (which
  // fills it and ends the form), Exit.
  EXPECT_TRUE(run(report_settings_screen, "M" + std::string(9, '\r') + "1X"));
  reopen();
  EXPECT_EQ(option_field(book_handles.options.reptype), 1);
  EXPECT_EQ(d4record_count(), 1);
  load_vat_rates();
  EXPECT_EQ(vat_rate_of(1), 17.5);  // the short form leaves the rates alone
  EXPECT_EQ(vat_rate_of(5), 17.5);

  // The options screen shows and changes the same record.
  fresh_screen();
  EXPECT_FALSE(run(options_screen, ""));
  EXPECT_EQ(screen_text(17, 21, 1), "1") << screen_dump();  // REPTYPE at form (15, 20)
}

TEST_F(OptionsScreensTest, RatesAreReadAsStoredAndBlankAsNil) {
  d4pick_table(book_handles.options_table);
  ASSERT_EQ(d4find_number(1.0), 0);
  ASSERT_EQ(f4put_double(book_handles.options.vat[8], 8.25), 0);
  ASSERT_EQ(d4write_record(), 0);
  load_vat_rates();
  const double expected[] = {0, 17.5, 0, 0, 0, 17.5, 0, 0, 0, 8.25};
  for (int code = 0; code <= 9; ++code) EXPECT_EQ(vat_rate_of(code), expected[code]) << code;
  EXPECT_EQ(vat_rate_of(10), 0.0);
  EXPECT_EQ(vat_rate_of(-1), 0.0);
  EXPECT_EQ(d4pick_table(-1), book_handles.options_table);  // left selected
}

}  // namespace
}  // namespace ledger_test
