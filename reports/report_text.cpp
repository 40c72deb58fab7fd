#include "reports/report_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/d4.h"
#include "toolkit/w4.h"

namespace {

// The two pictures of the long listings, drawn straight from the CCYYMMDD
// characters as the engine draws them: day, month (its name's first three
// letters for MMM, blanks when the month is not 01..12) and the year's last
// two, whatever those characters are. False, `out` untouched, for a date
// that is not eight characters.
bool listing_date_into(std::string_view ccyymmdd, bool named, char* o) {
  static constexpr char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  if (ccyymmdd.size() != 8) return false;
  const char* d = ccyymmdd.data();
  o[0] = d[6];
  o[1] = d[7];
  o[named ? 7 : 6] = d[2];
  o[named ? 8 : 7] = d[3];
  if (!named) {
    o[2] = o[5] = '/';
    o[3] = d[4];
    o[4] = d[5];
    return true;
  }
  std::memset(o + 2, ' ', 5);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digit(d[4]) && digit(d[5])) {
    const int month = (d[4] - '0') * 10 + (d[5] - '0');
    if (month >= 1 && month <= 12) std::memcpy(o + 3, kMonths + 3 * (month - 1), 3);
  }
  return true;
}

bool listing_date(std::string_view ccyymmdd, bool named, std::string& out) {
  if (ccyymmdd.size() != 8) return false;
  out.resize(named ? 9 : 8);
  return listing_date_into(ccyymmdd, named, out.data());
}

// The text of the last date through each listing picture, or null for any
// other picture.
std::string* listing_slot(const char* picture, bool* named) {
  static std::string with_name, with_slashes;
  if (std::strcmp(picture, "DD MMM YY") == 0) return *named = true, &with_name;
  if (std::strcmp(picture, "DD/MM/YY") == 0) return *named = false, &with_slashes;
  return nullptr;
}

// The engine's date text lives in a reused buffer; a date it cannot format
// prints as blanks of the picture's width.
std::string date_shown(std::string_view ccyymmdd, const char* picture) {
  const char* shown = c4date_picture(std::string(ccyymmdd).c_str(), picture);
  std::string s = shown ? shown : "";
  s.resize(std::char_traits<char>::length(picture), ' ');
  return s;
}

// The date through a picture: the listing pictures drawn each time, which
// is cheaper than finding them; any other the last date shown through it
// kept, as a listing in account or reference order prints the same date on
// runs of lines.
const std::string& pictured(std::string_view date, const char* picture) {
  bool named = false;
  if (std::string* slot = listing_slot(picture, &named); slot && listing_date(date, named, *slot))
    return *slot;
  struct Shown {
    std::string picture, date, text;
  };
  constexpr size_t kPictures = 8;
  static std::vector<Shown> last;
  auto it = std::find_if(last.begin(), last.end(), [picture](const Shown& s) {
    return std::strcmp(s.picture.c_str(), picture) == 0;
  });
  if (it == last.end()) {
    if (last.size() == kPictures) last.clear();
    last.push_back({picture, std::string(date), date_shown(date, picture)});
    return last.back().text;
  }
  if (it->date != date) {
    it->date.assign(date);
    it->text = date_shown(date, picture);
  }
  return it->text;
}

}  // namespace

const std::string& report_picture_text(std::string_view ccyymmdd, const char* picture) {
  return pictured(ccyymmdd, picture);
}

std::string_view report_listing_date_into(std::string_view ccyymmdd, ListingDate picture,
                                          char (&out)[9]) {
  const bool named = picture == ListingDate::day_month_name_year;
  if (!listing_date_into(ccyymmdd, named, out)) return {};
  return {out, named ? 9u : 8u};
}

const std::string& report_listing_date(std::string_view ccyymmdd, ListingDate picture) {
  static std::string with_name, with_slashes;
  const bool named = picture == ListingDate::day_month_name_year;
  std::string& text = named ? with_name : with_slashes;
  if (listing_date(ccyymmdd, named, text)) return text;
  return pictured(ccyymmdd, named ? "DD MMM YY" : "DD/MM/YY");
}

std::string report_date_text(int field, const char* picture) {
  return pictured(f4as_view(field), picture);
}

void report_line(int column, const char* text, int lines) {
  w4text_at(w4row_now() + lines, column, text);
}

void report_at(int column, const char* text) { w4text_at(w4row_now(), column, text); }

void report_after(const char* text, int blanks) {
  w4text_at(w4row_now(), w4col_now() + blanks, text);
}

void report_chars_at(int column, const char* text, int width) {
  w4chars_at(w4row_now(), column, text, width);
}

void report_amount_at(int column, double value, int width, int decimals) {
  w4double_at(w4row_now(), column, value, width, decimals);
}

void report_int_at(int column, long value, int width) {
  w4long_at(w4row_now(), column, value, width);
}

void report_int_after(long value, int width, int blanks) {
  w4long_at(w4row_now(), w4col_now() + blanks, value, width);
}

void report_field_at(int column, int field) { report_at(column, f4as_text(field)); }

void report_field_after(int field, int blanks) { report_after(f4as_text(field), blanks); }

void report_field_line(int column, int field) { report_line(column, f4as_text(field)); }

void report_date_after(int field, const char* picture, int blanks) {
  report_after(report_date_text(field, picture).c_str(), blanks);
}

void report_date_line(int column, int field, const char* picture) {
  report_picture_line(column, f4as_text(field), picture);
}

void report_picture_line(int column, const char* ccyymmdd, const char* picture) {
  report_line(column, pictured(ccyymmdd ? ccyymmdd : "", picture).c_str());
}
