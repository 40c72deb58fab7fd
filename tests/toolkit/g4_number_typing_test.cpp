// Typing into number fields that already hold a value: a first digit starts
// the number afresh, cursor and editing keys first edit the old text, and a
// field passed over keeps its value. Program variables and a table's numeric
// field alike.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/toolkit/v4_fixture.h"

namespace v4_test {
namespace {

// One field, its starting value and the keys for it: `typed` is queued as text, then the keys in
// `then`. The last of those is also the key the form is expected to end with; an empty `then`
// means the field fills up and ends it as Enter.
struct NumberCase {
  const char* name;
  char kind;        // 'i' 'l' 'd' program variables; 'N' a table field
  int width;
  int decimals;     // 'd' and 'N'
  double initial;
  const char* typed;
  std::vector<int> then;
  const char* stored;  // the value afterwards, with its decimals
};

// After an editing key the old text stays and is changed in place. With 150 in three places, Right
// then 7 gives 170; Del leaves 50, and 2 over the 5 gives 20; Ins then 2 pushes the 0 out and
// gives 215. In an amount, Right then 9 makes " 9  3.50", and the number at the start of that text
// is 9.00.
const std::vector<NumberCase> kCases = {
    {"account 12 over 0", 'i', 3, 0, 0, "12", {key::enter}, "12"},
    {"period 1 over 0", 'i', 2, 0, 0, "1", {key::enter}, "1"},
    {"amount 1000 over 0.00", 'd', 8, 2, 0, "1000", {key::enter}, "1000.00"},
    {"amount 12.5 over 3.50", 'd', 8, 2, 3.5, "12.5", {key::enter}, "12.50"},
    {"point after fresh digits", 'd', 8, 2, 3.5, "7.", {key::enter}, "7.00"},
    {"point first starts the decimals", 'd', 8, 2, 3.5, ".5", {key::enter}, "0.50"},
    {"minus first", 'i', 4, 0, 25, "-3", {key::enter}, "-3"},
    {"long 7 over 12345", 'l', 8, 0, 12345, "7", {key::enter}, "7"},
    {"refused key first changes nothing", 'i', 3, 0, 150, "x12", {key::enter}, "12"},
    {"table field 42 over 7", 'N', 3, 0, 7, "42", {key::enter}, "42"},
    {"table amount 1000 over 3.50", 'N', 8, 2, 3.5, "1000", {key::enter}, "1000.00"},
    {"table amount 12.5 over 3.50", 'N', 8, 2, 3.5, "12.5", {key::enter}, "12.50"},

    {"passed over: int", 'i', 3, 0, 150, "", {key::enter}, "150"},
    {"passed over: double", 'd', 8, 2, 3.5, "", {key::tab}, "3.50"},
    {"passed over: table field", 'N', 8, 2, 3.5, "", {key::enter}, "3.50"},

    {"Right first edits the old text", 'i', 3, 0, 150, "", {key::right, '7', key::enter}, "170"},
    {"Home first edits the old text", 'i', 3, 0, 150, "", {key::home, '2', key::enter}, "250"},
    {"Left first edits the old text", 'i', 3, 0, 150, "", {key::left, '9', key::enter}, "950"},
    {"Backspace first edits the old text", 'i', 3, 0, 150, "", {key::backspace, '2', key::enter}, "250"},
    {"Del first edits the old text", 'i', 3, 0, 150, "", {key::del, '2', key::enter}, "20"},
    {"Ins first inserts into the old text", 'i', 3, 0, 150, "", {key::ins, '2', key::enter}, "215"},
    {"Right first in an amount", 'd', 8, 2, 3.5, "", {key::right, '9', key::enter}, "9.00"},
    {"Right first in a table field", 'N', 3, 0, 7, "", {key::right, '5', key::enter}, "57"},

    {"full width int moves on", 'i', 3, 0, 0, "123", {}, "123"},
    {"full width amount moves on", 'd', 8, 2, 0, "12345.67", {}, "12345.67"},
    {"full width table field", 'N', 3, 0, 7, "999", {}, "999"},
};

// GoogleTest finds this by argument type and prints the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NumberTypingTest : public ScreenTest, public ::testing::WithParamInterface<NumberCase> {
 protected:
  // Members rather than locals of add_field, because the form writes through their addresses after
  // add_field has returned.
  int integer_ = 0;
  long long_value_ = 0;
  double real_ = 0;

  // Adds the case's field, holding its starting value, to a fresh form.
  void add_field(const NumberCase& c) {
    w4box_new(2, 0, 12, 60);
    w4show(-1);
    switch (c.kind) {
      case 'i':
        integer_ = static_cast<int>(c.initial);
        g4int_field(1, 1, &integer_);
        break;
      case 'l':
        long_value_ = static_cast<long>(c.initial);
        g4long_field(1, 1, &long_value_);
        break;
      case 'd':
        real_ = c.initial;
        g4double_field(1, 1, &real_);
        break;
      case 'N':
        // ASSERT macros return from the function they stand in, which is why add_field is void;
        // the test body itself goes on after such a failure.
        ASSERT_EQ(d4create_table("AMOUNTS", {{"NUM", 'N', c.width, c.decimals}}), 0);
        ASSERT_GE(d4open_table("AMOUNTS"), 0);
        d4blank_record();
        f4put_double(f4ref("NUM"), c.initial);
        ASSERT_EQ(d4add_record(), 0);
        ASSERT_GE(g4data_field(1, 1, f4ref("NUM")), 0);
        // Skips g4sizes below: a data field takes its width from the table.
        return;
    }
    g4sizes(c.width, c.width);
  }

  // Brings each kind to one form, text without leading blanks, to compare with the case. For a
  // table field it also writes the record and goes back to it, so the value compared has been
  // through the table.
  std::string stored(const NumberCase& c) {
    char buffer[64];
    switch (c.kind) {
      case 'i': return std::to_string(integer_);
      case 'l': return std::to_string(long_value_);
      case 'd': std::snprintf(buffer, sizeof buffer, "%.*f", c.decimals, real_); return buffer;
      case 'N': {
        EXPECT_EQ(d4write_record(), 0);
        d4goto_record(1);
        std::string text = f4as_text(f4ref("NUM"));
        // An all-blank field makes find_first_not_of return npos, which substr would reject by
        // throwing; min turns that into an empty string.
        return text.substr(std::min(text.find_first_not_of(' '), text.size()));
      }
    }
    return "?";
  }
};

TEST_P(NumberTypingTest, StoresTheNumberMeant) {
  const NumberCase& c = GetParam();
  add_field(c);
  script_type(c.typed);
  for (int k : c.then) script_keys({k});
  int last = -1;
  try {
    last = g4run_form();
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(last, c.then.empty() ? key::enter : c.then.back());
  EXPECT_EQ(stored(c), c.stored);
  // A form that ended early would leave keys in the queue, even if the value happened to be right.
  EXPECT_EQ(script_keys_left(), 0);
  EXPECT_TRUE(reported_errors().empty());
}

// Named by index, since GoogleTest allows no blanks or punctuation such as those in the case
// names.
INSTANTIATE_TEST_SUITE_P(Numbers, NumberTypingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// While the digits are typed the old value is gone from the field: the
// amount keeps only its point. The account left holds the one digit typed.
TEST_F(ScreenTest, FreshDigitsStandAloneOnTheScreen) {
  int account = 150;
  double amount = 3.5;
  w4box_new(2, 0, 12, 60);
  w4show(-1);
  g4int_field(1, 1, &account);
  g4sizes(3, 3);
  g4double_field(2, 1, &amount);
  script_type("1");
  script_keys({key::enter});
  script_type("12");
  // The keys run out inside the second field, so the form is cut off there and the screen shows an
  // entry half typed.
  EXPECT_THROW(g4run_form(), ScriptEnded);
  EXPECT_EQ(screen_text(3, 1, 3), "  1");
  // Eight places with two decimals put the point in the sixth. The cursor stands after the two
  // digits, at column 1 + 2 = 3.
  EXPECT_EQ(screen_text(4, 1, 8), "12   .  ");
  EXPECT_EQ(video_cursor_row(), 4);
  EXPECT_EQ(video_cursor_column(), 3);
  // Stored when Enter left the field, so it holds although the form never finished.
  EXPECT_EQ(account, 1);
}

}  // namespace
}  // namespace v4_test
