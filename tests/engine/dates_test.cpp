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
  // Each pair is checked in both directions. 1 March 1900 is day 2415080, 59 after 1 January (31 +
  // 28), so it fails if 1900 is taken for a leap year.
  for (const Case& c : {Case{"20000101", 2451545}, Case{"19700101", 2440588}, Case{"18581117", 2400001},
                        Case{"00010101", 1721426}, Case{"99991231", 5373484}, Case{"20240229", 2460370},
                        Case{"19000301", 2415080}}) {
    EXPECT_EQ(date_to_days(c.date), c.days) << c.date;
    EXPECT_EQ(days_to_date(c.days), c.date) << c.days;
  }
}

// The range takes in the ends of February 1900, 2000 and 2100, of which only 2000 has a 29th.
TEST(Dates, RoundTripsEveryDayAcrossCenturies) {
  const long from = date_to_days("18991225");
  const long to = date_to_days("21010105");
  std::string previous = days_to_date(from - 1);
  for (long d = from; d <= to; ++d) {
    const std::string s = days_to_date(d);
    ASSERT_TRUE(date_is_valid(s)) << d;
    ASSERT_EQ(date_to_days(s), d) << s;
    // With year, month and day at fixed widths, text order is date order, so a plain string
    // comparison shows that the days advance.
    ASSERT_LT(previous, s);
    previous = s;
  }
}

TEST(Dates, BlankAndInvalidDatesGiveZeroAndBlanks) {
  // Day number 0 stands for no date, whether the text is blank, too short, holds a letter or names
  // a day that does not exist.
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

TEST(Dates, TwoDigitYearsTakeTheCenturyNearestToday) {
  // Today 25 Dec 2026: the hundred years run from 25 Dec 1976 (included)
  // to 25 Dec 2076 (not included).
  struct Case {
    int yy, month, day;
    int year;
  };
  // 24 December 76 falls one day before the window opens, so it moves on to 2076, while the 25th
  // stays in 1976. The 30 February case shows that a year is chosen even for an impossible day.
  for (const Case& c : {Case{26, 4, 1, 2026}, Case{80, 4, 1, 1980}, Case{0, 1, 1, 2000}, Case{76, 12, 31, 1976},
                        Case{76, 12, 25, 1976}, Case{76, 12, 24, 2076}, Case{77, 1, 1, 1977}, Case{75, 12, 31, 2075},
                        Case{99, 12, 31, 1999}, Case{27, 2, 30, 2027}}) {
    EXPECT_EQ(year_nearest_today(c.yy, c.month, c.day, 2026, 12, 25), c.year)
        << c.yy << "-" << c.month << "-" << c.day;
  }
  // Across a century boundary of today: 1 Mar 2049 puts 99 in 1999, 00 in 2000.
  EXPECT_EQ(year_nearest_today(99, 3, 1, 2049, 3, 1), 1999);
  // The window opens on 1 March 1999, which 28 February 1999 misses by a day.
  EXPECT_EQ(year_nearest_today(99, 2, 28, 2049, 3, 1), 2099);
  EXPECT_EQ(year_nearest_today(0, 1, 1, 2049, 3, 1), 2000);
  // Two years later the window opens on 1 March 2001, so 00 can no longer mean 2000.
  EXPECT_EQ(year_nearest_today(0, 1, 1, 2051, 3, 1), 2100);
}

TEST(Dates, MonthNames) {
  EXPECT_STREQ(month_name(1), "January");
  EXPECT_STREQ(month_name(12), "December");
  // Out of range gives an empty string rather than a null pointer, which EXPECT_STREQ would tell
  // apart.
  EXPECT_STREQ(month_name(0), "");
  EXPECT_STREQ(month_name(13), "");
}

TEST(Dates, PicturesTakeDigitsFromTheRightOfEachRun) {
  struct Case {
    const char* date;
    const char* picture;
    const char* shown;
  };
  // A single Y takes the 6 of 2026 and a single D the 5 of 05. Runs of three or more M's show the
  // name, cut or padded to the run: MMM gives Mar, six M's give May and three blanks. A blank date
  // keeps the separators and blanks the rest.
  for (const Case& c : {Case{"20260305", "DD/MM/YY", "05/03/26"}, Case{"20260305", "DD MMM YY", "05 Mar 26"},
                        Case{"19991231", "DD/MM/CCYY", "31/12/1999"}, Case{"19991231", "YYYY-MM-DD", "1999-12-31"},
                        Case{"20260905", "MMMMMMMMM D", "September 5"}, Case{"20260505", "MMMMMM", "May   "},
                        Case{"20260305", "Y", "6"}, Case{"        ", "DD/MM/YY", "  /  /  "},
                        Case{"        ", "DD MMM YY", "         "}, Case{"20260305", "", ""}}) {
    EXPECT_EQ(date_picture(c.date, c.picture), c.shown) << c.date << " " << c.picture;
  }
}

}  // namespace
