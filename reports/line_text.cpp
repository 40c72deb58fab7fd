#include "reports/line_text.h"

#include <algorithm>

#include "engine/d4.h"
#include "reports/report_text.h"
#include "toolkit/w4.h"

void LineText::write_held() {
  w4text_at(w4row_now() + 1, 0, text_.c_str());
  written_ = true;
}

void LineText::add(bool after, int place, std::string_view text) {
  if (width_ < 0) width_ = w4width();
  if (!placed_) {
    const int column = std::max(after ? end_ + place : place, 0);
    const auto from = static_cast<size_t>(column);
    if (from >= text_.size() && from + text.size() <= static_cast<size_t>(width_)) {
      // An empty item moves the place and writes nothing, not even blanks.
      if (!text.empty()) {
        text_.append(from - text_.size(), ' ');
        text_.append(text);
      }
      end_ = column + static_cast<int>(text.size());
      return;
    }
    if (!text_.empty()) write_held();
    placed_ = true;
  }
  // The placed write itself: the first of the line goes to the next line.
  const std::string item(text);
  const int row = w4row_now() + (written_ ? 0 : 1);
  const int column = !after ? place : written_ ? w4col_now() + place : place;
  w4text_at(row, column, item.c_str());
  written_ = true;
}

void LineText::at(int column, std::string_view text) { add(false, column, text); }

void LineText::after(std::string_view text, int blanks) { add(true, blanks, text); }

void LineText::field_after(int field, int blanks) { after(f4as_view(field), blanks); }

void LineText::date_after(int field, const char* picture) {
  after(report_date_text(field, picture));
}

void LineText::amount_at(int column, double value, int width) {
  char digits[130];
  w4format_double(value, width, 2, digits);
  // The number writers fill exactly the width, cut to 0..128.
  at(column, std::string_view(digits, static_cast<size_t>(std::clamp(width, 0, 128))));
}

void LineText::write_as_next_line() {
  if (!placed_) write_held();
  text_.clear();
  width_ = -1;
  end_ = 0;
  placed_ = written_ = false;
}
