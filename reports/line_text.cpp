#include "reports/line_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "toolkit/w4.h"

void LineText::start_line() {
  width_ = std::max(w4width(), 0);
  if (text_.size() < static_cast<size_t>(width_)) text_.resize(static_cast<size_t>(width_), ' ');
}

char* LineText::hold_at(int column, size_t size) {
  if (width_ < 0) start_line();
  const auto from = static_cast<size_t>(std::max(column, 0));
  if (placed_ || from < held_ || from + size > static_cast<size_t>(width_)) return nullptr;
  return text_.data() + from;
}

void LineText::write_held() {
  w4line_below(text_.data(), static_cast<int>(held_));
  std::memset(text_.data(), ' ', held_);
  held_ = 0;
  written_ = true;
}

void LineText::add_at(bool after, int place, std::string_view text) {
  const int column = std::max(after ? end_ + place : place, 0);
  if (char* to = hold_at(column, text.size())) {
    // An empty item moves the place and writes nothing, not even blanks.
    if (!text.empty()) {
      std::memcpy(to, text.data(), text.size());
      held_ = static_cast<size_t>(column) + text.size();
    }
    end_ = column + static_cast<int>(text.size());
    return;
  }
  if (!placed_) {
    if (held_ > 0) write_held();
    placed_ = true;
  }
  // The placed write itself: the first of the line goes to the next line.
  const std::string item(text);
  const int row = w4row_now() + (written_ ? 0 : 1);
  const int at_column = !after ? place : written_ ? w4col_now() + place : place;
  w4text_at(row, at_column, item.c_str());
  written_ = true;
}

void LineText::amount_placed(int column, double value, int width) {
  // The number writers fill exactly the width, cut to 0..128.
  const auto filled = static_cast<size_t>(std::clamp(width, 0, 128));
  if (char* to = filled > 0 ? hold_at(column, filled) : nullptr) {
    // Formatted in place, over the blanks that stand there.
    w4format_double_on_blanks(value, width, 2, to);
    held_ = static_cast<size_t>(std::max(column, 0)) + filled;
    end_ = static_cast<int>(held_);
    return;
  }
  std::array<char, 130> digits;
  w4format_double(value, width, 2, digits.data());
  at(column, std::string_view(digits.data(), filled));
}

void LineText::write_as_next_line() {
  if (!placed_) write_held();
  width_ = -1;
  end_ = 0;
  placed_ = written_ = false;
}
