// Picture templates of entry fields: which characters a position accepts,
// which positions are literals the cursor steps over, and the runs of
// template positions that deleting and inserting shift within. Internal to
// the toolkit.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// The template characters; every other character of a picture is a literal.
inline constexpr std::string_view kTemplateChars = "!9#ALNYXCMD";

class Picture {
 public:
  // `present` false: no picture at all (every position takes any character).
  Picture(std::string_view text, bool present, bool date_field);

  bool present() const { return present_; }
  const std::string& text() const { return text_; }
  // The picture character at `pos`, or 0 beyond the picture (or none).
  char at(int pos) const;
  bool is_literal(int pos) const;
  // True when `ch` may be typed at `pos`. `ch` is already upper-cased when
  // the position asks for it.
  bool accepts(int pos, int ch) const;
  // Whether the key is to be upper-cased at `pos` ("!", and "L"/"Y" letters).
  bool upper_cases(int pos) const;
  // The run of template positions holding `pos`, as [first, last] within a
  // text of `length` characters.
  void run_around(int pos, int length, int* first, int* last) const;
  // Position of the first "." literal, or -1.
  int decimal_point() const;

 private:
  std::string text_;
  bool present_ = false;
  bool date_ = false;
  bool month_names_ = false;  // date picture with three or more M
};

bool is_printable_key(int key);

}  // namespace toolkit
