// Putting values into fields and reading them back: rounding, alignment,
// blanks, dates, and the refusal of values too large for their field.
#include <cmath>
#include <cstring>
#include <fstream>

#include "tests/engine/table_fixture.h"

namespace table_test {
namespace {

class FieldsTest : public TableTest {};

struct NumberCase {
  double value;
  const char* stored;  // the eight characters of NETRECD (N 8,2)
};

TEST_F(FieldsTest, StoringANumberRoundsToTheDecimalsRightAligned) {
  make_ledger({}, false);
  const NumberCase cases[] = {
      {10.004, "   10.00"}, {10.006, "   10.01"}, {-9999.99, "-9999.99"}, {99999.99, "99999.99"},
      {0, "    0.00"},      {-0.004, "    0.00"}, {0.175, "    0.18"},    {1.005, "    1.01"},
      {-2.5, "   -2.50"},   {0.5, "    0.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(f4put_double(net_f, c.value), r4success);
    EXPECT_STREQ(f4as_text(net_f), c.stored);
    EXPECT_DOUBLE_EQ(f4as_double(net_f), std::stod(c.stored));
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(FieldsTest, EveryPennyInTheAmountRangeSurvivesAWriteAndARead) {
  make_ledger({}, false);
  for (long pennies = -999999; pennies <= 9999999; pennies += 7919) {
    const double amount = double(pennies) / 100;
    f4put_double(net_f, amount);
    ASSERT_EQ(std::lround(f4as_double(net_f) * 100), pennies) << amount;
  }
}

// Stored digits read as the double nearest to them, whatever their shape
// (text from other programs included).
TEST_F(FieldsTest, StoredDigitsReadAsTheNearestNumber) {
  ASSERT_EQ(d4create_table("NUMS", {{"TXT", 'C', 20, 0}}), r4success);
  ASSERT_GE(d4open_table("NUMS"), 0);
  const int txt = f4ref("TXT");
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"  -12.50", -12.5},          {"0.1", 0.1},
      {"0.3", 0.3},                 {"   1234567890.12345", 1234567890.12345},
      {"123456789012345", 123456789012345.0},
      {"12345678901234567", 12345678901234567.0},
      {"9007199254740993", 9007199254740993.0},
      {".5", 0.5},                  {"12.", 12},
      {"", 0},                      {"-", 0},
      {"1.2.3", 1.2},               {"+5", 5},
      {"  7  ", 7},                 {"0.000000000000001", 0.000000000000001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    f4put_text(txt, c.text);
    EXPECT_EQ(f4as_double(txt), c.value);
  }
  f4put_text(txt, "-0.00");
  EXPECT_TRUE(std::signbit(f4as_double(txt)));
  EXPECT_TRUE(errors().empty());
}

// Whole numbers go in digit for digit, however wide the field: no rounding
// nudge may add a unit to a large one.
TEST_F(FieldsTest, WholeNumbersAreStoredExactlyInWideFields) {
  ASSERT_EQ(d4create_table("WIDE", {{"BIG", 'N', 18, 0}, {"CASH", 'N', 16, 2}, {"TXT", 'C', 6, 0}}), r4success);
  ASSERT_GE(d4open_table("WIDE"), 0);
  const int big = f4ref("BIG"), cash = f4ref("CASH"), txt = f4ref("TXT");
  const struct {
    int field;
    long value;
    const char* stored;
  } cases[] = {
      {big, 1000000000000L, "     1000000000000"}, {big, -99999999999999999L, "-99999999999999999"},
      {big, 0, "                 0"},                {cash, 123456789012L, " 123456789012.00"},
      {cash, -7, "           -7.00"},               {txt, 42, "    42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_EQ(f4put_int(c.field, c.value), r4success);
    EXPECT_STREQ(f4as_text(c.field), c.stored);
  }
  EXPECT_TRUE(errors().empty());
  // Too wide for the field: refused, the old digits stay.
  EXPECT_LT(f4put_int(txt, 1234567), 0);
  EXPECT_LT(f4put_int(cash, 1000000000000000L), 0);
  EXPECT_EQ(errors(), (std::vector<int>{int(E4::field_overflow), int(E4::field_overflow)}));
  EXPECT_STREQ(f4as_text(txt), "    42");
  EXPECT_STREQ(f4as_text(cash), "           -7.00");
}

TEST_F(FieldsTest, ValueTooLargeIsRefusedNamingTheFieldAndTheWriteRetries) {
  make_ledger({{"A1", 100, "20240101", 5}}, false);
  d4goto_record(1);
  f4put_text(ref_f, "B2");
  const double too_large[] = {100000.0, -10000.0, 1e300};
  for (double v : too_large) {
    SCOPED_TRACE(v);
    EXPECT_LT(f4put_double(net_f, v), 0);
    EXPECT_EQ(errors(), std::vector<int>{int(E4::field_overflow)});
    EXPECT_STREQ(f4as_text(net_f), "    5.00");  // the old value stays
  }
  EXPECT_LT(f4put_int(acc_f, 1000), 0);
  EXPECT_EQ(last_detail(), "ACC_NO");
  errors();
  EXPECT_EQ(f4as_int(acc_f), 100);

  EXPECT_EQ(d4write_record(), r4retry);
  d4reread_record();
  EXPECT_STREQ(f4as_text(ref_f), "A1    ");  // nothing was written
  // The retry is spent: corrected values now write.
  f4put_text(ref_f, "B2");
  EXPECT_EQ(d4write_record(), r4success);
  d4goto_record(1);
  EXPECT_STREQ(f4as_text(ref_f), "B2    ");

  d4blank_record();
  f4put_double(net_f, 123456);
  EXPECT_EQ(d4add_record(), r4retry);
  EXPECT_EQ(d4record_count(), 1);
}

TEST_F(FieldsTest, TextIsCutOrPaddedAndBlankNumbersReadZero) {
  make_ledger({}, false);
  f4put_text(ref_f, "TOOLONGREF");
  EXPECT_STREQ(f4as_text(ref_f), "TOOLON");
  f4put_text(ref_f, "AB");
  EXPECT_STREQ(f4as_text(ref_f), "AB    ");
  d4blank_record();
  EXPECT_EQ(f4as_int(acc_f), 0);
  EXPECT_EQ(f4as_double(net_f), 0);
  EXPECT_EQ(f4as_double(date_f), 0);
  // Numeric text goes in as a number; text that is no number is refused.
  EXPECT_EQ(f4put_text(net_f, " 12.5"), r4success);
  EXPECT_STREQ(f4as_text(net_f), "   12.50");
  EXPECT_LT(f4put_text(net_f, "12x"), 0);
  EXPECT_EQ(errors(), std::vector<int>{int(E4::field_overflow)});
  EXPECT_EQ(d4add_record(), r4retry);
}

TEST_F(FieldsTest, DatesReadAsDayNumbersAndLogicalsAsOneOrZero) {
  make_ledger({}, false);
  f4put_text(date_f, "20000301");
  const double day = f4as_double(date_f);
  f4put_text(date_f, "20000229");
  EXPECT_EQ(f4as_double(date_f), day - 1);
  f4put_double(date_f, day);
  EXPECT_STREQ(f4as_text(date_f), "20000301");
  f4put_text(paid_f, "T");
  EXPECT_EQ(f4as_int(paid_f), 1);
  f4put_int(paid_f, 0);
  EXPECT_STREQ(f4as_text(paid_f), "F");
}

TEST_F(FieldsTest, FieldHandlesNameTheirTableAndBadOnesAreReported) {
  make_ledger({{"L1", 1, "20240101", 1}}, false);
  std::vector<d4field_def> other{{"NAME", 'C', 10, 0}};
  ASSERT_EQ(d4create_table("OTHER", other), r4success);
  const int other_t = d4open_table("OTHER");
  const int name_f = f4ref("name");  // names are case-insensitive
  ASSERT_GE(name_f, 0);
  EXPECT_EQ(f4table_of(name_f), other_t);
  // The ledger's field still reads the ledger's buffer.
  EXPECT_STREQ(f4as_text(ref_f), "L1    ");
  EXPECT_EQ(f4size(net_f), 8);
  EXPECT_EQ(f4decimals(net_f), 2);
  EXPECT_EQ(f4type(date_f), 'D');
  EXPECT_STREQ(f4name(acc_f), "ACC_NO");

  EXPECT_EQ(f4ref("NOSUCH"), r4error);
  EXPECT_EQ(errors(), std::vector<int>{int(E4::field_name)});
  EXPECT_EQ(last_detail(), "");
  for (int bad : {-5, name_f + 1, 32000}) {
    EXPECT_STREQ(f4as_text(bad), "");
    EXPECT_EQ(f4put_int(bad, 1), r4error);
  }
  EXPECT_EQ(errors().size(), 6u);
}

TEST_F(FieldsTest, DeletionMarkLivesInTheBufferUntilWritten) {
  make_ledger({{"A", 1, "", 0}}, false);
  d4goto_record(1);
  EXPECT_FALSE(d4is_deleted());
  d4set_deleted(true);
  EXPECT_TRUE(d4is_deleted());
  d4write_record();
  d4goto_record(1);
  EXPECT_TRUE(d4is_deleted());
  d4set_deleted(false);
  d4goto_record(1);  // a move writes the change first
  EXPECT_FALSE(d4is_deleted());
}

TEST_F(FieldsTest, ViewIsTheTextInTheRecordBufferCutAtANul) {
  make_ledger({{"AB", 7, "20260401", 1.5}}, false);
  d4close_every();
  // A NUL inside CASHREF2 (the first field, after the deletion flag).
  std::vector<uint8_t> bytes = file_bytes("LEDGER.DBF");
  const size_t first_record = bytes[8] | size_t(bytes[9]) << 8;  // the header's length
  bytes[first_record + 1 + 1] = 0;
  write_bytes("LEDGER.DBF", bytes);
  ASSERT_GE(d4open_table("LEDGER"), 0);
  ref_f = f4ref("CASHREF2");
  acc_f = f4ref("ACC_NO");
  ASSERT_EQ(d4goto_record(1), r4success);
  EXPECT_EQ(f4as_view(ref_f), "A");
  EXPECT_STREQ(f4as_text(ref_f), "A");
  EXPECT_EQ(f4as_view(acc_f), f4as_text(acc_f));
  // It stands in the buffer: a put shows through it.
  f4put_text(ref_f, "XY");
  EXPECT_EQ(f4as_view(ref_f), "XY    ");
  EXPECT_EQ(f4as_view(-5), "");
  EXPECT_EQ(errors(), std::vector<int>{int(E4::field_name)});
}

}  // namespace
}  // namespace table_test
