#include "reports/line_text.h"

#include <algorithm>

#include "engine/d4.h"
#include "reports/report_text.h"
#include "toolkit/w4.h"

void LineText::at(int column, std::string_view text) {
  const size_t place = static_cast<size_t>(std::max(column, 0));
  if (text_.size() <= place) {  // the usual case: past the end of the line so far
    text_.append(place - text_.size(), ' ');
    text_.append(text);
  } else {
    text_.replace(place, std::min(text.size(), text_.size() - place), text);
  }
}

void LineText::after(std::string_view text, int blanks) {
  at(static_cast<int>(text_.size()) + blanks, text);
}

void LineText::field_after(int field, int blanks) { after(f4as_text(field), blanks); }

void LineText::date_after(int field, const char* picture) {
  after(report_date_text(field, picture));
}

void LineText::amount_at(int column, double value, int width) {
  char digits[130];
  w4format_double(value, width, 2, digits);
  at(column, digits);
}

void LineText::write_as_next_line() {
  report_line(0, text_.c_str());
  text_.clear();
}
