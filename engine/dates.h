// Calendar dates as dBASE keeps them: CCYYMMDD text, and day numbers (the
// Julian day number, which dBASE stores in numeric and date index keys).
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Julian day number of a CCYYMMDD date; 0 for a blank or invalid date.
long date_to_days(std::string_view ccyymmdd);
// CCYYMMDD of a Julian day number; eight blanks for 0 or less.
std::string days_to_date(long days);
bool date_is_valid(int year, int month, int day);
bool date_is_valid(std::string_view ccyymmdd);
// The full year of a date written with a two-digit year `yy` (0-99): the one
// that puts the date nearest to today, in the hundred years from fifty years
// before today (that day included) to fifty years after it (that day not).
// Month and day are compared as given, so a date that names no real day
// still gets a year (the caller checks it).
int year_nearest_today(int yy, int month, int day, int today_year, int today_month, int today_day);
// "January" ... "December" for 1..12, "" otherwise.
const char* month_name(int month);
// Formats by picture: C, Y, M, D take the date's digits from the right of each
// run; three or more M give the month name cut to the run's length.
std::string date_picture(std::string_view ccyymmdd, std::string_view picture);

}  // namespace engine
