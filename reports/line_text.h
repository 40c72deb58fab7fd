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

#include "reports/report_text.h"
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

// A line put together by another thread, as LineText holds it, in `room`:
// at least `width` bytes, all blanks (the report window's width, read
// beforehand). It holds only what LineText would hold: once an item would
// not be held the line is given up (`fits` is false) and is to be made by
// LineText in its place, as is a line that is empty or fills the width
// (which the window writes otherwise). An amount's room may be kept for a
// figure formatted later, over the blanks left there.
class HeldLine {
 public:
  HeldLine(char* room, int width) : text_(room), width_(static_cast<size_t>(std::max(width, 0))) {}
  void at(int column, std::string_view text) { add(std::max(column, 0), text); }
  void after(std::string_view text, int blanks = 1) { add(std::max(end_ + blanks, 0), text); }
  void amount_at(int column, double value, int width = 10) {
    if (char* to = room_at(column, width)) w4format_double_on_blanks(value, width, 2, to);
  }
  // The room of an amount left blank, for one figure formatted later
  // (kept_room tells where).
  void keep_room_at(int column, int width = 10) {
    if (room_at(column, width)) kept_column_ = column, kept_width_ = width;
  }
  int kept_column() const { return kept_column_; }  // -1: none
  int kept_width() const { return kept_width_; }
  // No line is made: the record prints none, or prints it the other way.
  void drop() { fits_ = false; }
  // A CCYYMMDD date through one of the listing pictures, as
  // report_listing_date draws it; a date it would ask the engine to draw
  // (not eight characters) gives the line up.
  void date_at(int column, std::string_view ccyymmdd, ListingDate picture) {
    const std::string_view shown = report_listing_date_into(ccyymmdd, picture, date_);
    if (shown.empty()) drop();
    at(column, shown);
  }
  void date_after(std::string_view ccyymmdd, ListingDate picture, int blanks = 1) {
    const std::string_view shown = report_listing_date_into(ccyymmdd, picture, date_);
    if (shown.empty()) drop();
    after(shown, blanks);
  }
  // A piece of `width` bytes already formatted as it prints, at `column`.
  void chars_at(int column, const char* chars, size_t width) { at(column, {chars, width}); }
  bool fits() const { return fits_ && held_ > 0 && held_ < width_; }
  size_t size() const { return held_; }

 private:
  void add(int column, std::string_view text) {
    const auto from = static_cast<size_t>(column);
    if (!fits_ || from < held_ || from + text.size() > width_) {
      fits_ = false;
      return;
    }
    // An empty item moves the place and writes nothing.
    if (!text.empty()) {
      std::memcpy(text_ + from, text.data(), text.size());
      held_ = from + text.size();
    }
    end_ = column + static_cast<int>(text.size());
  }
  char* room_at(int column, int width) {
    const auto from = static_cast<size_t>(column);
    if (!fits_ || column < 0 || width <= 0 || width > 128 || from < held_ ||
        from + static_cast<size_t>(width) > width_) {
      fits_ = false;
      return nullptr;
    }
    held_ = from + static_cast<size_t>(width);
    end_ = static_cast<int>(held_);
    return text_ + from;
  }

  char* text_;
  size_t width_;
  size_t held_ = 0;
  int end_ = 0;
  bool fits_ = true;
  int kept_column_ = -1, kept_width_ = 0;
  char date_[9];
};
