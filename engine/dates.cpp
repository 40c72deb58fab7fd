// Calendar arithmetic on the proleptic Gregorian calendar. Day numbers are
// Julian day numbers (1 Jan 4713 BC on the Julian calendar is day 0, 1 Jan
// 2000 is day 2451545), which is what dBASE writes into date index keys.
#include "engine/dates.h"

#include <array>
#include <cstdlib>

namespace engine {
namespace {

constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// Reads `n` ASCII digits; false if any is not a digit.
bool read_digits(std::string_view s, size_t from, size_t n, int* out) {
  int v = 0;
  for (size_t i = from; i < from + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

bool split_date(std::string_view ccyymmdd, int* y, int* m, int* d) {
  return ccyymmdd.size() == 8 && read_digits(ccyymmdd, 0, 4, y) && read_digits(ccyymmdd, 4, 2, m) &&
         read_digits(ccyymmdd, 6, 2, d);
}

// Fliegel and Van Flandern's conversion, valid for every positive day number.
long gregorian_to_jdn(long y, long m, long d) {
  long a = (14 - m) / 12;
  long yy = y + 4800 - a;
  long mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

}  // namespace

bool date_is_valid(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  return day <= days_in_month(year, month);
}

bool date_is_valid(std::string_view ccyymmdd) {
  int y = 0, m = 0, d = 0;
  return split_date(ccyymmdd, &y, &m, &d) && date_is_valid(y, m, d);
}

long date_to_days(std::string_view ccyymmdd) {
  int y = 0, m = 0, d = 0;
  if (!split_date(ccyymmdd, &y, &m, &d) || !date_is_valid(y, m, d)) return 0;
  return gregorian_to_jdn(y, m, d);
}

std::string days_to_date(long days) {
  // Below 1 Jan 0001 or above 31 Dec 9999 there is no CCYYMMDD to give.
  if (days < gregorian_to_jdn(1, 1, 1) || days > gregorian_to_jdn(9999, 12, 31)) {
    return std::string(8, ' ');
  }
  long a = days + 32044;
  long b = (4 * a + 3) / 146097;
  long c = a - 146097 * b / 4;
  long d = (4 * c + 3) / 1461;
  long e = c - 1461 * d / 4;
  long m = (5 * e + 2) / 153;
  long day = e - (153 * m + 2) / 5 + 1;
  long month = m + 3 - 12 * (m / 10);
  long year = 100 * b + d - 4800 + m / 10;
  std::string out(8, '0');
  auto put = [&out](size_t at, size_t n, long v) {
    for (size_t i = n; i-- > 0;) {
      out[at + i] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
  };
  put(0, 4, year);
  put(4, 2, month);
  put(6, 2, day);
  return out;
}

int year_nearest_today(int yy, int month, int day, int today_year, int today_month, int today_day) {
  // Dates as CCYYMMDD numbers compare in calendar order.
  const auto key = [](long y, long m, long d) { return y * 10000 + m * 100 + d; };
  const long earliest_year = today_year - 50;
  const long earliest = key(earliest_year, today_month, today_day);
  long year = earliest_year - earliest_year % 100 + yy;
  if (key(year, month, day) < earliest) year += 100;
  return static_cast<int>(year);
}

const char* month_name(int month) {
  if (month < 1 || month > 12) return "";
  return kMonthNames[static_cast<size_t>(month - 1)];
}

std::string date_picture(std::string_view ccyymmdd, std::string_view picture) {
  // The digits each picture letter draws from; a run takes its digits from
  // the right of these. Anything that is not CCYYMMDD shows as blanks.
  std::string date(8, ' ');
  if (ccyymmdd.size() == 8) date.assign(ccyymmdd);
  const std::string_view dv(date);
  const std::string_view century = dv.substr(0, 2);
  const std::string_view year = dv.substr(0, 4);
  const std::string_view month = dv.substr(4, 2);
  const std::string_view day = dv.substr(6, 2);

  std::string out;
  out.reserve(picture.size());
  size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    std::string_view source;
    switch (c) {
      case 'C': source = century; break;
      case 'Y': source = year; break;
      case 'D': source = day; break;
      case 'M':
        if (run >= 3) {
          int m = 0;
          std::string name;
          if (read_digits(month, 0, 2, &m)) name = month_name(m);
          name.resize(run, ' ');
          out += name;
          i += run;
          continue;
        }
        source = month;
        break;
      default:
        out.append(run, c);
        i += run;
        continue;
    }
    if (run > source.size()) {
      out.append(run - source.size(), ' ');
      out += source;
    } else {
      out += source.substr(source.size() - run);
    }
    i += run;
  }
  return out;
}

}  // namespace engine
