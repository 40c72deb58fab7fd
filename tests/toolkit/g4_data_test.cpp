// Entry fields bound to a table's record buffer: each kind typed and stored,
// the engine refusing a number too large, and g4show_data.
#include <string>
#include <vector>

#include "tests/toolkit/v4_fixture.h"

namespace v4_test {
namespace {

// Each test starts with an ITEMS table of one record and a window without a border. Its top is
// screen row 2, so a field at row 1, column 1 appears at screen row 3, column 1.
class DataFieldTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_EQ(d4create_table("ITEMS", {{"CODE", 'C', 6, 0},
                                       {"PRICE", 'N', 8, 2},
                                       {"QTY", 'N', 3, 0},
                                       {"WHEN", 'D', 8, 0},
                                       {"PAID", 'L', 1, 0}}),
              0);
    ASSERT_GE(d4open_table("ITEMS"), 0);
    d4blank_record();
    f4put_text(f4ref("CODE"), "AB12");
    f4put_double(f4ref("PRICE"), 3.5);
    f4put_int(f4ref("QTY"), 7);
    f4put_text(f4ref("WHEN"), "19930201");
    f4put_text(f4ref("PAID"), "T");
    ASSERT_EQ(d4add_record(), 0);
    window_ = w4box_new(2, 0, 12, 60);
    w4show(window_);
  }
  // Goes back to record 1 and returns the field's text at full width, blanks included. Tests call
  // d4write_record first, as the typed value is otherwise in the record buffer alone.
  static std::string stored(const char* field) {
    d4goto_record(1);
    return f4as_text(f4ref(field));
  }
  int window_ = -1;
};

TEST_F(DataFieldTest, TypedAndStored) {
  struct Case {
    const char* field;
    const char* picture;
    std::vector<int> keys;
    const char* stored;
  };
  // Typing replaces characters in place: Q over "AB12  " gives "QB12  ". Ctrl-Y clears the rest of
  // the field, so x, y, Ctrl-Y under the "!" picture leaves "XY    ". For PAID the x is refused
  // and the f after it is stored as F.
  const std::vector<Case> cases = {
      {"CODE", nullptr, {'Q', key::enter}, "QB12  "},
      {"CODE", "!!!!!!", {'x', 'y', key::ctrl_y, key::enter}, "XY    "},
      {"PRICE", nullptr, {'1', '2', '.', key::enter}, "   12.00"},
      {"PRICE", nullptr, {'1', '2', '.', '5', '0'}, "   12.50"},
      {"PRICE", nullptr, {key::enter}, "    3.50"},
      {"PRICE", nullptr, {'7', key::enter}, "    7.00"},  // the number at the start of the text
      {"QTY", nullptr, {'4', '2', key::enter}, " 42"},  // a first digit starts the number afresh
      {"QTY", nullptr, {key::ctrl_y, '4', '2', key::enter}, " 42"},
      {"WHEN", "DD/MM/YY", {'3', '1', '1', '2', '9', '9'}, "19991231"},
      {"WHEN", nullptr, {' ', ' ', ' ', ' ', ' ', ' '}, "        "},
      {"PAID", nullptr, {'x', 'f'}, "F"},
      {"PAID", nullptr, {'y'}, "Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + (c.picture ? c.picture : ""));
    // The cases depend on this to bring the starting record back: PRICE passed over with Enter
    // must give 3.50 although the case before it stored 12.50.
    fresh();
    ASSERT_GE(g4data_field(1, 1, f4ref(c.field)), 0);
    if (c.picture) g4template(c.picture);
    // Queued one by one because script_keys takes a braced list, not a vector.
    for (int k : c.keys) script_keys({k});
    int last = -1;
    try {
      last = g4run_form();
    } catch (const ScriptEnded&) {
    }
    // Holds for cases without an Enter too: filling the last place of the field ends the form as
    // Enter would.
    EXPECT_EQ(last, key::enter);
    EXPECT_EQ(d4write_record(), 0);
    EXPECT_EQ(stored(c.field), c.stored);
    EXPECT_TRUE(reported_errors().empty());
  }
}

TEST_F(DataFieldTest, NumberTooLargeIsRefusedByTheEngine) {
  g4data_field(1, 1, f4ref("QTY"));
  // Four places on a field three wide, so that 9999 can be typed in full and it is the engine, not
  // the form, that turns it down. Error 210 is reported, the write answers r4retry and the record
  // keeps its 7.
  g4template("XXXX");
  script_type("9999");
  EXPECT_EQ(g4run_form(), key::enter);
  EXPECT_EQ(reported_errors(), std::vector<int>{210});
  EXPECT_EQ(d4write_record(), r4retry);
  EXPECT_EQ(stored("QTY"), "  7");
}

TEST_F(DataFieldTest, SizesComeFromTheTableField) {
  const int code = g4data_field(1, 1, f4ref("CODE"));
  const int price = g4data_field(2, 1, f4ref("PRICE"));
  // Applies to PRICE, the field added last; CODE keeps the six places of its table field.
  g4sizes(0, 5);
  g4show_all(window_);
  EXPECT_EQ(screen_text(3, 1, 7), "AB12   ");  // six wide, then the window
  EXPECT_EQ(screen_text(4, 1, 6), "    3 ");  // the first five of "    3.50"
  EXPECT_EQ(g4field_column(code), 1);
  EXPECT_EQ(g4field_row(price), 2);
}

TEST_F(DataFieldTest, ShowDataWritesTheStoredValue) {
  const struct {
    const char* field;
    const char* shown;
  } cases[] = {{"CODE", "AB12  "}, {"PRICE", "    3.50"}, {"QTY", "  7"}, {"WHEN", "01/02/93"}, {"PAID", "T"}};
  int row = 0;
  for (const auto& c : cases) {
    EXPECT_GE(g4show_data(row, 4, f4ref(c.field)), 0);
    EXPECT_EQ(screen_text(2 + row, 4, static_cast<int>(std::string(c.shown).size())), c.shown) << c.field;
    ++row;
  }
}

// A bad reference must leave nothing behind: the call gives -1 and the window still has no first
// field.
TEST_F(DataFieldTest, UnknownFieldGetsNoField) {
  EXPECT_EQ(g4data_field(1, 1, 9999), -1);
  EXPECT_EQ(g4first_field(window_), -1);
}

}  // namespace
}  // namespace v4_test

namespace v4_test {
namespace {

TEST_F(DataFieldTest, NarrowedNumberWithDecimals) {
  struct Case {
    std::vector<int> keys;
    const char* stored;
  };
  // PRICE is N 8,2 holding 3.50, shown 5 wide: the text scrolls, the point
  // stays where the stored text has it.
  const std::vector<Case> cases = {
      {{key::enter}, "    3.50"},
      {{'1', '2', '.', '2', '5'}, "   12.25"},
  };
  // Neither the five shown places nor the typing may shorten what is stored: 12.25 goes back as "
  // 12.25", eight wide. Its last decimal ends the form without an Enter.
  for (const Case& c : cases) {
    fresh();
    ASSERT_GE(g4data_field(1, 1, f4ref("PRICE")), 0);
    g4sizes(0, 5);
    for (int k : c.keys) script_keys({k});
    EXPECT_EQ(g4run_form(), key::enter);
    EXPECT_EQ(d4write_record(), 0);
    EXPECT_EQ(stored("PRICE"), c.stored);
  }
}

}  // namespace
}  // namespace v4_test
