// A report line put together in memory and written in one piece: the same
// bytes as writing each item at its place, for the long listings that print
// a line per ledger record.
//
// REQUIRES: items placed left to right without overlapping, and the line no
// wider than the report window.
#pragma once

#include <string>
#include <string_view>

class LineText {
 public:
  LineText() { text_.reserve(128); }
  void at(int column, std::string_view text);
  void after(std::string_view text, int blanks = 1);
  // A field's stored text, `blanks` after the last item.
  void field_after(int field, int blanks = 1);
  // A date field through a picture, one blank after the last item.
  void date_after(int field, const char* picture);
  // An amount with 2 decimals right-aligned in `width` at `column`.
  void amount_at(int column, double value, int width = 10);
  // Writes the line at column 0 of the next line of the report window (a
  // leading blank is written as the placing blank would be) and empties it.
  void write_as_next_line();

 private:
  std::string text_;
};
