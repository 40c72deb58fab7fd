// The dates of the report lines against the engine's own picture
// formatting: the same text for real dates and for whatever else a date
// field may hold (blanks, a month out of range, stray characters, a short
// or long text), through each picture the reports use.
#include <gtest/gtest.h>

#include <string>

#include "engine/d4.h"
#include "reports/report_text.h"

namespace {

TEST(ReportDatesTest, SameTextAsTheEnginesPicture) {
  const char* const pictures[] = {"DD MMM YY", "DD/MM/YY", "DD MMMM YYYY", "MM/DD/CCYY"};
  const char* const dates[] = {"20260131", "19991201", "20000229", "00010101", "99991231",
                               "20261301", "20260001", "2026 101", "2026ab07", "        ",
                               "",         "2026013",  "202601311", "20260515", "20260909"};
  for (const char* picture : pictures) {
    for (const char* date : dates) {
      std::string engine = c4date_picture(date, picture);
      engine.resize(std::char_traits<char>::length(picture), ' ');
      // Twice: once formatted, once from what the reports keep of the last date.
      EXPECT_EQ(report_picture_text(date, picture), engine) << picture << " of '" << date << "'";
      EXPECT_EQ(report_picture_text(date, picture), engine) << picture << " of '" << date << "'";
    }
  }
}

}  // namespace
