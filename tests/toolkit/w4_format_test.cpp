// Number formats: integers and doubles right-aligned in a width, the minus
// sign before the first digit, all "*" when too wide.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "toolkit/w4.h"

namespace {

std::string as_long(long value, int width) {
  std::array<char, 130> out{};
  w4format_long(value, width, out.data());
  return out.data();
}

std::string as_double(double value, int width, int decimals) {
  std::array<char, 130> out{};
  w4format_double(value, width, decimals, out.data());
  return out.data();
}

TEST(NumberFormat, Integers) {
  struct Case { long value; int width; const char* text; };
  const Case cases[] = {
      {-5, 3, " -5"},    {1234, 3, "***"},  {0, 3, "  0"},   {999, 3, "999"},
      {-99, 3, "-99"},   {-100, 3, "***"},  {7, 1, "7"},     {12, 0, ""},
      {-2147483647L - 1, 11, "-2147483648"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(as_long(c.value, c.width), c.text) << c.value << " in width " << c.width;
  EXPECT_EQ(as_long(5, 500).size(), 128u) << "widths stop at 128";
}

TEST(NumberFormat, Doubles) {
  struct Case { double value; int width, decimals; const char* text; };
  const Case cases[] = {
      {3.14159, 8, 2, "    3.14"},
      {0.5, 5, 2, " 0.50"},              // "0" before the point below 1
      {-0.5, 6, 2, " -0.50"},
      {-12.345, 8, 2, "  -12.35"},        // rounded half away from zero
      {2.5, 3, 0, "  3"},                 // no decimals: no point
      {1234.5, 6, 2, "******"},           // "1234.50" does not fit
      {1234.5, 7, 2, "1234.50"},
      {0.25, 4, 2, "0.25"},               // an exact fit
      {-0.001, 6, 2, "  0.00"},           // rounds to zero: no minus sign
      {1.0 / 3.0, 20, 18, "   0.333333333333333"},  // at most 15 decimals
      {std::nan(""), 4, 1, "****"},
      {1e300, 10, 2, "**********"},
      {90071992547409.91, 17, 2, "90071992547409.91"},  // about the largest held exactly
      {1e20, 24, 2, "100000000000000000000.00"},        // beyond: digits as printf gives them
  };
  for (const Case& c : cases)
    EXPECT_EQ(as_double(c.value, c.width, c.decimals), c.text)
        << c.value << " in width " << c.width << " with " << c.decimals;
}

// The report amounts (2 decimals, 8 to 16 wide) against the same figure in
// a width that takes every number, right-aligned, or the stars when it does
// not fit: rounding, signs and the widest numbers included.
TEST(NumberFormat, AmountsInReportWidthsAreTheWideFigureRightAligned) {
  std::vector<double> values = {0,         -0.0,      0.004,      -0.004,     0.005,
                                -0.005,    0.175,     1.005,      -2.5,       999999.99,
                                999999.995, -999999.99, 1000000.00, 99999.995, -99999.995,
                                123456.78, -12345.67, 0.01,       -0.01,      9999999.99};
  for (long pennies = -100000000; pennies <= 100000000; pennies += 99991)
    values.push_back(double(pennies) / 100);
  for (long long pennies = -20000000000; pennies <= 20000000000; pennies += 9999991)
    values.push_back(double(pennies) / 100);
  for (double v : {99999999.99, 99999999.995, 100000000.0, -9999999.99, -99999999.99, 12345678.9,
                   1234567.891, -1000000.0})
    values.push_back(v);
  for (double v : values) {
    std::string wide = as_double(v, 40, 2);
    wide.erase(0, wide.find_first_not_of(' '));
    for (int width = 8; width <= 16; ++width) {
      const std::string expected = wide.size() <= size_t(width)
                                       ? std::string(size_t(width) - wide.size(), ' ') + wide
                                       : std::string(size_t(width), '*');
      ASSERT_EQ(as_double(v, width, 2), expected) << v << " in width " << width;
    }
  }
}

// Over blanks only the figure's own characters are written, and no NUL.
TEST(NumberFormat, AnAmountOnBlanksIsTheSameFigure) {
  struct Case { double value; int width, decimals; };
  const Case cases[] = {{-12.345, 10, 2}, {0.5, 5, 2}, {1234.5, 6, 2}, {2.5, 3, 0}, {1e20, 24, 2}};
  for (const Case& c : cases) {
    std::string line(40, ' ');
    w4format_double_on_blanks(c.value, c.width, c.decimals, line.data() + 3);
    EXPECT_EQ(line, "   " + as_double(c.value, c.width, c.decimals) +
                        std::string(size_t(37 - c.width), ' '))
        << c.value << " in width " << c.width;
  }
}

}  // namespace
