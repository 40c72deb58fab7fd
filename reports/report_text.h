// Placing report text in the current (report) window. A report reads like
// its layout: each write names where it goes, relative to the position after
// the last write (w4row_now, w4col_now). None of these counts lines: the
// reports add to line_count as their layouts say.
#pragma once

#include <string>
#include <string_view>

// Text at `column` of the line `lines` below the current one.
void report_line(int column, const char* text, int lines = 1);
// Text at `column` of the current line.
void report_at(int column, const char* text);
// Text `blanks` blanks after the current position.
void report_after(const char* text, int blanks = 1);
// Exactly `width` characters (the text cut or padded with blanks) at
// `column` of the current line.
void report_chars_at(int column, const char* text, int width);

// Numbers on the current line, by the toolkit's number writers: an amount
// right-aligned in `width` with `decimals` decimals, an integer right-aligned.
void report_amount_at(int column, double value, int width = 10, int decimals = 2);
void report_int_at(int column, long value, int width);
void report_int_after(long value, int width, int blanks = 1);

// A field's stored text, in its full width, as in the record.
void report_field_at(int column, int field);
void report_field_after(int field, int blanks = 1);
void report_field_line(int column, int field);
// A date field through a picture ("DD MMM YY", "DD/MM/YY"), `blanks` after.
void report_date_after(int field, const char* picture, int blanks = 1);
void report_date_line(int column, int field, const char* picture);
// The date's text as those two write it: blanks of the picture's width for a
// date that cannot be formatted.
std::string report_date_text(int field, const char* picture);
// A CCYYMMDD text through a picture, as report_picture_line writes it.
const std::string& report_picture_text(std::string_view ccyymmdd, const char* picture);
// The same through one of the two pictures of the long listings, named so
// that a line per record need not find it by its text.
enum class ListingDate { day_month_name_year, day_month_year };  // "DD MMM YY", "DD/MM/YY"
const std::string& report_listing_date(std::string_view ccyymmdd, ListingDate picture);
// The same into `out`, touching nothing shared (for other threads), for a
// date of eight characters; empty for any other, which report_listing_date
// draws through the engine.
std::string_view report_listing_date_into(std::string_view ccyymmdd, ListingDate picture,
                                          char (&out)[9]);
// A CCYYMMDD text through a picture at `column` of the next line.
void report_picture_line(int column, const char* ccyymmdd, const char* picture);
