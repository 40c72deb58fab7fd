// Typed date text to CCYYMMDD.
#include "toolkit/g4date_text.h"

#include <algorithm>
#include <cctype>

#include "engine/dates.h"
#include "platform/clock.h"

namespace toolkit {
namespace {

// Two digits from what the picture letter collected: the rightmost two,
// blanks as "0", one character padded on the left; none gives `missing`.
std::string two_digits(const std::string& got, const char* missing) {
  if (got.empty()) return missing;
  std::string two = got.size() >= 2 ? got.substr(got.size() - 2) : "0" + got;
  for (char& c : two)
    if (c == ' ') c = '0';
  return two;
}

// "01".."12" for the month whose name begins with `typed`, "00" for none.
std::string month_from_name(std::string typed) {
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  typed.erase(0, typed.find_first_not_of(' ') == std::string::npos ? typed.size()
                                                                   : typed.find_first_not_of(' '));
  if (typed.empty()) return "00";
  for (int m = 1; m <= 12; ++m) {
    const std::string name = engine::month_name(m);
    if (typed.size() > name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < typed.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>(typed[i])) ==
             std::toupper(static_cast<unsigned char>(name[i]));
    if (same) return std::string(1, static_cast<char>('0' + m / 10)) + static_cast<char>('0' + m % 10);
  }
  return "00";
}

int digits_value(std::string_view two) { return (two[0] - '0') * 10 + (two[1] - '0'); }

bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The century of a date typed with a two-digit year: the held date's when
// the year is its own, else the one nearest to today.
std::string century_for(const std::string& yy, const std::string& mm, const std::string& dd,
                        std::string_view held) {
  if (held.size() >= 4 && all_digits(held.substr(0, 4)) && held.substr(2, 2) == yy)
    return std::string(held.substr(0, 2));
  if (!all_digits(yy)) return "19";
  const ClockReading today = clock_now();
  const int month = all_digits(mm) ? digits_value(mm) : 0;
  const int day = all_digits(dd) ? digits_value(dd) : 0;
  const int year =
      engine::year_nearest_today(digits_value(yy), month, day, today.year, today.month, today.day);
  const int c = year / 100 % 100;
  return {static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10)};
}

}  // namespace

std::string date_from_edit(std::string_view edit, std::string_view picture, std::string_view held) {
  std::string century, year, month, day;
  bool any_typed = false;
  const size_t n = std::min(edit.size(), picture.size());
  for (size_t i = 0; i < n; ++i) {
    const char c = edit[i];
    std::string* into = nullptr;
    switch (picture[i]) {
      case 'C': into = &century; break;
      case 'Y': into = &year; break;
      case 'M': into = &month; break;
      case 'D': into = &day; break;
      default: continue;
    }
    into->push_back(c);
    if (c != ' ') any_typed = true;
  }
  if (!any_typed) return std::string(8, ' ');

  std::string mm;
  if (month.size() > 2)
    mm = month_from_name(month);
  else
    mm = two_digits(month, "01");
  // A four-letter year run with no century letters carries the century.
  if (century.empty() && year.size() >= 4) century = year.substr(year.size() - 4, 2);
  const std::string yy = two_digits(year, "01");
  const std::string dd = two_digits(day, "01");
  if (century.empty() && !year.empty()) century = century_for(yy, mm, dd, held);
  return two_digits(century, "19") + yy + mm + dd;
}

}  // namespace toolkit
