#include "reports/line_text.h"

#include <algorithm>
#include <cstring>

#include "engine/d4.h"
#include "reports/report_text.h"
#include "toolkit/w4.h"

void LineText::write_held() {
  text_[held_] = '\0';
  w4text_at(w4row_now() + 1, 0, text_.data());
  written_ = true;
}

void LineText::add(bool after, int place, std::string_view text) {
  if (width_ < 0) {
    width_ = std::max(w4width(), 0);
    if (text_.size() < static_cast<size_t>(width_) + 1) text_.resize(static_cast<size_t>(width_) + 1);
  }
  if (!placed_) {
    const int column = std::max(after ? end_ + place : place, 0);
    const auto from = static_cast<size_t>(column);
    if (from >= held_ && from + text.size() <= static_cast<size_t>(width_)) {
      // An empty item moves the place and writes nothing, not even blanks.
      if (!text.empty()) {
        std::memset(text_.data() + held_, ' ', from - held_);
        std::memcpy(text_.data() + from, text.data(), text.size());
        held_ = from + text.size();
      }
      end_ = column + static_cast<int>(text.size());
      return;
    }
    if (held_ > 0) write_held();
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
  after(report_picture_text(f4as_view(field), picture));
}

void LineText::amount_at(int column, double value, int width) {
  // The number writers fill exactly the width, cut to 0..128.
  const auto filled = static_cast<size_t>(std::clamp(width, 0, 128));
  const auto from = static_cast<size_t>(std::max(column, 0));
  if (width_ >= 0 && !placed_ && filled > 0 && from >= held_ &&
      from + filled <= static_cast<size_t>(width_)) {
    // Formatted in place, its NUL at most on the buffer's last byte.
    std::memset(text_.data() + held_, ' ', from - held_);
    w4format_double(value, width, 2, text_.data() + from);
    held_ = from + filled;
    end_ = static_cast<int>(held_);
    return;
  }
  char digits[130];
  w4format_double(value, width, 2, digits);
  at(column, std::string_view(digits, filled));
}

void LineText::write_as_next_line() {
  if (width_ < 0) text_.resize(std::max(text_.size(), size_t(1)));  // a line without items
  if (!placed_) write_held();
  held_ = 0;
  width_ = -1;
  end_ = 0;
  placed_ = written_ = false;
}
