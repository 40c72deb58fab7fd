// Day numbers, validity and date pictures.
#include <gtest/gtest.h>

#include "engine/dates.h"

namespace {

using namespace engine;

TEST(Dates, DayNumbersAreJulianDayNumbers) {
  struct Case {
    const char* date;
    long days;
  };
  for (const Case& c : {Case{"20000101", 2451545}, Case{"19700101", 2440588}, Case{"18581117", 2400001},
                        Case{"00010101", 1721426}, Case{"99991231", 5373484}, Case{"20240229", 2460370},
                        Case{"19000301", 2415080}}) {
    EXPECT_EQ(date_to_days(c.date), c.days) << c.date;
    EXPECT_EQ(days_to_date(c.days), c.date) << c.days;
  }
}

TEST(Dates, RoundTripsEveryDayAcrossCenturies) {
  const long from = date_to_days("18991225");
  const long to = date_to_days("21010105");
  std::string previous = days_to_date(from - 1);
  for (long d = from; d <= to; ++d) {
    const std::string s = days_to_date(d);
    ASSERT_TRUE(date_is_valid(s)) << d;
    ASSERT_EQ(date_to_days(s), d) << s;
    ASSERT_LT(previous, s);
    previous = s;
  }
}

TEST(Dates, BlankAndInvalidDatesGiveZeroAndBlanks) {
  for (const char* bad : {"        ", "", "2024", "20230229", "19001301", "20240100", "2024013A", "00000101",
                          "20240132"}) {
    EXPECT_EQ(date_to_days(bad), 0) << '"' << bad << '"';
    EXPECT_FALSE(date_is_valid(bad)) << '"' << bad << '"';
  }
  EXPECT_TRUE(date_is_valid(2000, 2, 29));
  EXPECT_FALSE(date_is_valid(1900, 2, 29));
  EXPECT_EQ(days_to_date(0), "        ");
  EXPECT_EQ(days_to_date(-5), "        ");
}

TEST(Dates, MonthNames) {
  EXPECT_STREQ(month_name(1), "January");
  EXPECT_STREQ(month_name(12), "December");
  EXPECT_STREQ(month_name(0), "");
  EXPECT_STREQ(month_name(13), "");
}

TEST(Dates, PicturesTakeDigitsFromTheRightOfEachRun) {
  struct Case {
    const char* date;
    const char* picture;
    const char* shown;
  };
  for (const Case& c : {Case{"20260305", "DD/MM/YY", "05/03/26"}, Case{"20260305", "DD MMM YY", "05 Mar 26"},
                        Case{"19991231", "DD/MM/CCYY", "31/12/1999"}, Case{"19991231", "YYYY-MM-DD", "1999-12-31"},
                        Case{"20260905", "MMMMMMMMM D", "September 5"}, Case{"20260505", "MMMMMM", "May   "},
                        Case{"20260305", "Y", "6"}, Case{"        ", "DD/MM/YY", "  /  /  "},
                        Case{"        ", "DD MMM YY", "         "}, Case{"20260305", "", ""}}) {
    EXPECT_EQ(date_picture(c.date, c.picture), c.shown) << c.date << " " << c.picture;
  }
}

}  // namespace
