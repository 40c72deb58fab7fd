// A report line put together in memory and written in one piece: the same
// bytes as writing each item at its place, for the long listings that print
// a line per ledger record.
//
// Items placed left to right within the report window's width are held and
// go out together. From an item that would start before the end of the line
// so far, or run past the width (where the placed writes wrap the line or
// start a new page), what is held is written and that item and the rest of
// the line are written at their places one by one, exactly as the placed
// writes would be. A LineText kept from line to line reuses its buffer.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "toolkit/w4.h"

class LineText {
 public:
  void at(int column, std::string_view text) { add(false, column, text); }
  void after(std::string_view text, int blanks = 1) { add(true, blanks, text); }
  // An amount with 2 decimals right-aligned in `width` at `column`.
  // Inline for the common amount, which the line holds: formatted in place,
  // over the blanks that stand there.
  void amount_at(int column, double value, int width = 10) {
    if (width_ < 0) start_line();
    const auto from = static_cast<size_t>(column);
    if (!placed_ && width_ >= 0 && column >= 0 && width > 0 && width <= 128 && from >= held_ &&
        from + static_cast<size_t>(width) <= static_cast<size_t>(width_)) {
      w4format_double_on_blanks(value, width, 2, text_.data() + from);
      held_ = from + static_cast<size_t>(width);
      end_ = static_cast<int>(held_);
      return;
    }
    amount_placed(column, value, width);
  }
  // Writes the line at column 0 of the next line of the report window (a
  // leading blank is written as the placing blank would be) and empties it.
  void write_as_next_line();

 private:
  // `place` is a column, or for `after` the blanks after the last item.
  // Inline for the common item, which the line holds once its width is known.
  void add(bool after, int place, std::string_view text) {
    if (width_ < 0) start_line();
    const int column = std::max(after ? end_ + place : place, 0);
    const auto from = static_cast<size_t>(column);
    if (!placed_ && width_ >= 0 && from >= held_ && from + text.size() <= static_cast<size_t>(width_) &&
        !text.empty()) {
      copy_short(text_.data() + from, text.data(), text.size());
      held_ = from + text.size();
      end_ = static_cast<int>(held_);
      return;
    }
    add_at(after, place, text);
  }
  void add_at(bool after, int place, std::string_view text);
  void amount_placed(int column, double value, int width);
  // Copies `n` bytes; the short items of a line (most are 1 to 16 bytes) as
  // two words or halves that may overlap, without a library call.
  static void copy_short(char* to, const char* from, size_t n) {
    if (n >= 8 && n <= 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n >= 2 && n < 4) {
      std::memcpy(to, from, 2);
      std::memcpy(to + n - 2, from + n - 2, 2);
    } else {
      std::memcpy(to, from, n);
    }
  }
  // Reads the report window's width at the line's first item.
  void start_line();
  // Where an item of `size` characters at `column` goes in the held line,
  // or null when it cannot be held (the line goes out item by item).
  char* hold_at(int column, size_t size);
  void write_held();

  // The line held, as it prints: its first held_ bytes, in a buffer of at
  // least the window's width that is all blanks past them, so that an item
  // is only copied in, whatever the gap before it.
  std::string text_;
  size_t held_ = 0;
  int end_ = 0;        // the column after the last item
  int width_ = -1;     // the report window's, read at the line's first item
  bool placed_ = false;  // the line goes out item by item from here on
  bool written_ = false; // some of the line has gone out
};
