// Key expressions over raw record bytes.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/dates.h"
#include "engine/expr.h"
#include "engine/expr_clock.h"

namespace {

using namespace engine;

// A record of the ledger table's shape: deletion flag, then the fields.
struct Ledger {
  // Each entry gives name, type, width, decimals and offset. Offsets begin at 1, after the
  // deletion flag, and each is the one before plus its width: DETAILS at 18 is 15 wide, so NETRECD
  // starts at 33.
  std::vector<FieldDesc> fields = {
      {"CASHREF2", 'C', 6, 0, 1}, {"ACC_NO", 'N', 3, 0, 7},    {"DATE", 'D', 8, 0, 10},
      {"DETAILS", 'C', 15, 0, 18}, {"NETRECD", 'N', 8, 2, 33}, {"PAID", 'L', 1, 0, 41},
  };
  // Nothing is padded here: every argument must already have its field's full width, or all later
  // fields shift.
  std::vector<uint8_t> record(const std::string& ref, const std::string& acc, const std::string& date,
                              const std::string& details, const std::string& net, const std::string& paid) const {
    const std::string text = " " + ref + acc + date + details + net + paid;
    return {text.begin(), text.end()};
  }
};

struct Case {
  const char* source;
  ExprType type;
  // The width is known from compiling alone and can exceed the length of the text:
  // TRIM(DETAILS)+'!' is declared 16 wide but yields the 11 characters "Stationery!".
  int width;
  const char* text;  // character results; dates' CCYYMMDD
  double number;     // numeric results; dates' day number
};

// The rows also fix the edge rules. STR rounds halves away from zero (-2.5 gives "-3") and fills
// with asterisks when the number does not fit. The minus between texts moves trailing blanks to
// the end, and a day that does not exist, such as 31/02, gives a blank date.
TEST(Expr, EvaluatesTheKeyExpressionsOfTheBooks) {
  Ledger l;
  const auto rec = l.record("INV001", " 42", "20260305", "Stationery     ", "  123.45", "T");
  for (const Case& c : {
           Case{"ACC_NO", ExprType::numeric, 8, "", 42},
           Case{"acc_no", ExprType::numeric, 8, "", 42},
           Case{"CASHREF2", ExprType::character, 6, "INV001", 0},
           Case{"DATE", ExprType::date, 8, "20260305", 2461105},
           Case{"NETRECD", ExprType::numeric, 8, "", 123.45},
           Case{"STR(ACC_NO,3)+DTOS(DATE)", ExprType::character, 11, " 4220260305", 0},
           Case{"STR(ACC_NO)", ExprType::character, 10, "        42", 0},
           Case{"STR(NETRECD,8,2)", ExprType::character, 8, "  123.45", 0},
           Case{"STR(NETRECD,5,1)", ExprType::character, 5, "123.5", 0},
           Case{"STR(NETRECD,4)", ExprType::character, 4, " 123", 0},
           Case{"STR(NETRECD,2)", ExprType::character, 2, "**", 0},
           Case{"STR(-2.5,4)", ExprType::character, 4, "  -3", 0},
           Case{"UPPER(DETAILS)", ExprType::character, 15, "STATIONERY     ", 0},
           Case{"SUBSTR(DETAILS,3,4)", ExprType::character, 4, "atio", 0},
           Case{"SUBS(DETAILS,12)", ExprType::character, 4, "    ", 0},
           Case{"SUBSTR(DETAILS,40,2)", ExprType::character, 0, "", 0},
           Case{"LEFT(CASHREF2,3)+RIGHT(CASHREF2,2)", ExprType::character, 5, "INV01", 0},
           Case{"TRIM(DETAILS)+'!'", ExprType::character, 16, "Stationery!", 0},
           Case{"DETAILS-'!'", ExprType::character, 16, "Stationery!     ", 0},
           Case{"VAL(CASHREF2)", ExprType::numeric, 8, "", 0},
           Case{"VAL(SUBSTR(CASHREF2,4))", ExprType::numeric, 8, "", 1},
           Case{"VAL(' -12.5x')", ExprType::numeric, 8, "", -12.5},
           Case{"ACC_NO*2+NETRECD/5-1", ExprType::numeric, 8, "", 84 + 24.69 - 1},
           Case{"-(ACC_NO)", ExprType::numeric, 8, "", -42},
           Case{"DATE+30", ExprType::date, 8, "20260404", 2461135},
           Case{"DATE-DATE", ExprType::numeric, 8, "", 0},
           Case{"CTOD('31/12/2001')", ExprType::date, 8, "20011231", 2452275},
           Case{"CTOD('31/02/2001')", ExprType::date, 8, "        ", 0},
           Case{"[a]+\"b\"+'c'", ExprType::character, 3, "abc", 0},
           Case{"PAID", ExprType::logical, 1, "T", 1},
       }) {
    Expr e;
    std::string error;
    ASSERT_TRUE(e.compile(c.source, l.fields, &error)) << c.source << ": " << error;
    EXPECT_EQ(e.result_type(), c.type) << c.source;
    EXPECT_EQ(e.result_width(), c.width) << c.source;
    const ExprValue v = e.evaluate(rec);
    EXPECT_EQ(v.type, c.type) << c.source;
    // A numeric result's text is not compared; the empty strings in those rows are only fillers.
    if (c.type != ExprType::numeric) {
      EXPECT_EQ(v.text, c.text) << c.source;
    }
    if (c.type == ExprType::numeric || c.type == ExprType::date) {
      // A few units in the last place are allowed, since sums such as 84 + 24.69 - 1 are rounded
      // at each step.
      EXPECT_DOUBLE_EQ(v.number, c.number) << c.source;
    }
    // The source is kept as written, so "acc_no" stays in lower case although it matched ACC_NO.
    EXPECT_EQ(e.source(), c.source);
  }
}

TEST(Expr, BlankFieldsReadAsZeroAndBlankDatesAsNoDate) {
  Ledger l;
  const auto rec = l.record("      ", "   ", "        ", std::string(15, ' '), "        ", " ");
  struct Blank {
    const char* source;
    const char* text;
    double number;
  };
  // A blank date stays blank through arithmetic: DATE+1 is no date, not day 1. A blank number is a
  // real zero, so STR(ACC_NO,3) gives "  0".
  for (const Blank& b : {Blank{"ACC_NO", "", 0}, Blank{"DATE", "        ", 0}, Blank{"DTOS(DATE)", "        ", 0},
                         Blank{"DATE+1", "        ", 0}, Blank{"STR(ACC_NO,3)", "  0", 0}, Blank{"PAID", "F", 0}}) {
    Expr e;
    ASSERT_TRUE(e.compile(b.source, l.fields, nullptr)) << b.source;
    const ExprValue v = e.evaluate(rec);
    // An empty text in a row means that only the number is checked.
    if (*b.text) {
      EXPECT_EQ(v.text, b.text) << b.source;
    }
    EXPECT_EQ(v.number, b.number) << b.source;
  }
  // A record shorter than its fields reads the missing bytes as blanks.
  Expr e;
  ASSERT_TRUE(e.compile("DETAILS+STR(NETRECD,8,2)", l.fields, nullptr));
  // Twenty bytes end inside DETAILS, which starts at 18, and leave out NETRECD altogether, so one
  // expression covers both a cut field and an absent one.
  const std::vector<uint8_t> cut(rec.begin(), rec.begin() + 20);
  EXPECT_EQ(e.evaluate(cut).text, std::string(15, ' ') + "    0.00");
}

TEST(Expr, BadExpressionsSayWhy) {
  Ledger l;
  struct Bad {
    const char* source;
    const char* reason;
  };
  // Types and argument counts are checked while compiling, so no record is needed. A disallowed
  // byte is reported by its unsigned value, 255 rather than -1.
  for (const Bad& b : {Bad{"ACC_NUM", "unknown field ACC_NUM"}, Bad{"STR(ACC_NO", "unbalanced parenthesis"},
                       Bad{"ACC_NO)", "unexpected character ')'"}, Bad{"FOO(ACC_NO)", "unknown function FOO"},
                       Bad{"CASHREF2+ACC_NO", "'+' cannot join these types"},
                       Bad{"UPPER(ACC_NO)", "wrong type of argument to UPPER"},
                       Bad{"DTOS()", "wrong number of arguments to DTOS"}, Bad{"'abc", "unterminated string"},
                       Bad{"", "unexpected end of expression"}, Bad{"ACC_NO +", "unexpected end of expression"},
                       Bad{"ACC\x01NO", "byte 1 is not allowed in an expression"},
                       Bad{"\xff\xfe", "byte 255 is not allowed in an expression"}}) {
    Expr e;
    std::string error;
    EXPECT_FALSE(e.compile(b.source, l.fields, &error)) << b.source;
    EXPECT_EQ(error, b.reason) << b.source;
  }
  // Deep nesting is refused, not followed down the stack.
  Expr e;
  std::string error;
  // The parentheses balance and the inner "1" is valid, so depth is the only ground for refusal.
  EXPECT_FALSE(e.compile(std::string(5000, '(') + "1" + std::string(5000, ')'), {}, &error));
  EXPECT_EQ(error, "expression nested too deeply");
}

TEST(Expr, DateTimeAndCtodReadTheClock) {
  // The fixed clock serves every later evaluation until it is reset below. Its one-digit hour,
  // minute and second show that TIME() pads with zeros.
  expr_set_clock([] { return ExprClockReading{2026, 12, 22, 9, 5, 7}; });
  ExprValue v;
  std::string error;
  ASSERT_TRUE(expr_evaluate_constant("date()", &v, &error)) << error;
  EXPECT_EQ(v.type, ExprType::date);
  EXPECT_EQ(v.text, "20261222");
  EXPECT_EQ(v.number, date_to_days("20261222"));
  ASSERT_TRUE(expr_evaluate_constant("time()", &v, &error)) << error;
  EXPECT_EQ(v.text, "09:05:07");
  ASSERT_TRUE(expr_evaluate_constant("DTOS(DATE()+10)", &v, &error)) << error;
  // Ten days after 22 December 2026 crosses into the next year.
  EXPECT_EQ(v.text, "20270101");
  // CTOD's two-digit years take the century nearest to today's date.
  for (const auto& [source, date] : std::vector<std::pair<const char*, const char*>>{
           {"CTOD('05/03/26')", "20260305"},
           {"CTOD('01/04/80')", "19800401"},
           {"CTOD('22/12/76')", "19761222"},
           {"CTOD('21/12/76')", "20761221"},
           {"CTOD('5/3/6')", "20060305"},
           {"CTOD('05/03/1926')", "19260305"}}) {
    ASSERT_TRUE(expr_evaluate_constant(source, &v, &error)) << source << ": " << error;
    EXPECT_EQ(v.text, date) << source;
  }
  // Null brings back the real clock, whose date cannot be known here, so only its validity is
  // checked.
  expr_set_clock(nullptr);
  ASSERT_TRUE(expr_evaluate_constant("date()", &v, &error));
  EXPECT_TRUE(date_is_valid(v.text));
  // A constant is evaluated without a field list, so a field name must fail.
  EXPECT_FALSE(expr_evaluate_constant("ACC_NO", &v, &error));
}

}  // namespace
