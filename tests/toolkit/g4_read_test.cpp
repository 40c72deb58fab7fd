// Reading forms of program variables: typing, pictures, editing keys, the
// keys that move between fields, storing, and the illegal-date box.
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "tests/toolkit/g4_fixture.h"
#include "toolkit/field_pool.h"

namespace {

// One variable of every kind a field can edit.
struct Variables {
  // Serves both 'C' and 'D', since a date is stored as text of eight characters, YYYYMMDD.
  std::string text;
  // Serves both 'L' and 'i', so a yes/no row expects "1" or "0" in `stored`.
  int integer = 0;
  long long_value = 0;
  double real = 0;
};

// In each row `initial` is put in the variable, `typed` and then `keys` are queued, and the form
// is run once. A character that has to follow a moving key therefore goes into `keys`, like the
// '7' typed after Left.
struct TypingCase {
  const char* name;
  char kind;              // 'C' 'D' 'L' 'i' 'l' 'd'
  const char* picture;    // nullptr: none
  const char* initial;    // text and date variables; numbers parse it
  std::string typed;      // typed bytes, then `keys`
  std::vector<int> keys;
  // Compared in full, so the blanks that pad a text to its picture count: "ABC" typed into XXXXXX
  // must come back as "ABC" and three blanks.
  const char* stored;     // the variable afterwards, as text
  // A row without an ending key still expects key::enter, because filling the last position of the
  // last field ends the read as Enter does.
  int last_key;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// TypingCase. Without it a failing parameter is printed as raw bytes.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

// Brings each kind to text so that one string column can hold the expected value of them all. An
// unknown kind gives "?", which no row expects, so a mistyped letter fails.
std::string stored_as_text(char kind, const Variables& v) {
  char buffer[64];
  switch (kind) {
    case 'C':
    case 'D': return v.text;
    case 'L':
    case 'i': return std::to_string(v.integer);
    case 'l': return std::to_string(v.long_value);
    // Two decimals are all that a row can see: 12.5 is compared as "12.50", and a difference in
    // the third decimal may go unnoticed.
    case 'd': std::snprintf(buffer, sizeof buffer, "%.2f", v.real); return buffer;
  }
  return "?";
}

// Hands the field the address of a member of `v`, so `v` has to outlive the read. Position (1, 5)
// is the same for all kinds, and an unknown kind gives -1, which the test stops on.
int add_field(char kind, Variables& v) {
  switch (kind) {
    case 'C': return g4text_field(1, 5, &v.text);
    case 'D': return g4date_field(1, 5, &v.text);
    case 'L': return g4yesno_field(1, 5, &v.integer);
    case 'i': return g4int_field(1, 5, &v.integer);
    case 'l': return g4long_field(1, 5, &v.long_value);
    case 'd': return g4double_field(1, 5, &v.real);
  }
  return -1;
}

// The rows on centuries depend on today being 25 Dec 2026. With a two-digit year the nearer
// century is taken: 01/04/27 is three months ahead as 2027 but almost a century back as 1927.
// 25/12/76 is exactly fifty years away both ways and goes to 1976, while 24/12/76 is a day further
// back and so becomes 2076. An old value matters only while its year is kept: 0205 typed over
// 19800401 gives 19800502.
const std::vector<TypingCase> kTyping = {
    {"text picture pads with blanks", 'C', "XXXXXX", "", "ABC", {key::enter}, "ABC   ", key::enter},
    {"bang upper-cases; last position moves on", 'C', "!!!", "", "abc", {}, "ABC", key::enter},
    {"no picture: length from the text", 'C', nullptr, "hello", "J", {key::enter}, "Jello", key::enter},
    {"Del shifts the run left", 'C', "XXXXXX", "ABCDEF", "", {key::del, key::enter}, "BCDEF ", key::enter},
    {"Ctrl-G is Del", 'C', "XXXXXX", "ABCDEF", "", {key::ctrl_g, key::enter}, "BCDEF ", key::enter},
    {"End then Backspace", 'C', "XXXXXX", "ABC", "", {key::end, key::backspace, key::enter}, "AB    ", key::enter},
    {"Backspace at the start does nothing", 'C', "XXX", "ABC", "", {key::backspace, key::enter}, "ABC", key::enter},
    {"Ctrl-Y blanks to the end", 'C', "XXXXXX", "ABCDEF", "", {key::right, key::ctrl_y, key::enter}, "A     ", key::enter},
    {"Ctrl-Y stops at a literal", 'C', "XX-XX", "AB-CD", "", {key::ctrl_y, key::enter}, "  -CD", key::enter},
    {"Del shifts within its run only", 'C', "XX-XX", "AB-CD", "", {key::del, key::enter}, "B -CD", key::enter},
    {"literals are stepped over", 'C', "99-99", "", "1234", {}, "12-34", key::enter},
    {"Left skips literals back", 'C', "99-99", "12-34", "", {key::right, key::right, key::left, '7', key::enter}, "17-34", key::enter},
    {"Right stays on the last position", 'C', "XXX", "ABC", "", {key::right, key::right, key::right, key::right, 'Z'}, "ABZ", key::enter},
    {"Home and Ctrl-A go to the start", 'C', "XXX", "ABC", "", {key::right, key::home, 'Q', key::ctrl_a, 'R', key::enter}, "RBC", key::enter},
    {"A takes letters only", 'C', "AAA", "", "a1b", {key::enter}, "ab ", key::enter},
    {"N takes letters and digits", 'C', "NNN", "", "-a1", {key::enter}, "a1 ", key::enter},
    {"9 takes digits only", 'C', "999", "", "a12", {key::enter}, "12 ", key::enter},
    {"# takes digits, signs and blank", 'C', "###", "", "x-1", {key::enter}, "-1 ", key::enter},
    {"Y of a text takes Y and N", 'C', "Y", "", "qn", {}, "N", key::enter},
    {"L of a text takes T F Y N", 'C', "L", "", "xt", {}, "T", key::enter},
    {"C and D of a text take nothing", 'C', "CX", "", "1", {key::enter}, "  ", key::enter},
    {"Esc stores and returns 27", 'C', "XXXX", "", "AB", {key::esc}, "AB  ", key::esc},
    {"Ctrl-Q ends the read", 'C', "XXXX", "", "AB", {key::ctrl_q}, "AB  ", key::ctrl_q},
    {"Ctrl-W ends the read", 'C', "XXXX", "", "AB", {key::ctrl_w}, "AB  ", key::ctrl_w},
    {"PgDn ends the read", 'C', "XXXX", "", "AB", {key::pgdn}, "AB  ", key::pgdn},
    {"F1 ends the read", 'C', "XXXX", "", "", {key::f1}, "    ", key::f1},
    {"Down past the last field ends", 'C', "XXXX", "", "", {key::down}, "    ", key::down},
    {"other control keys are ignored", 'C', "XXXX", "", "", {key::ctrl_e, key::ctrl_x, 'A', key::enter}, "A   ", key::enter},

    {"yes/no takes y", 'L', nullptr, "", "y", {}, "1", key::enter},
    {"yes/no refuses x, takes f", 'L', nullptr, "", "xf", {}, "0", key::enter},

    {"int refuses letters", 'i', nullptr, "", "1a2", {key::enter}, "12", key::enter},
    {"int keeps its value on Enter", 'i', nullptr, "42", "", {key::enter}, "42", key::enter},
    {"int negative", 'i', nullptr, "", "-7", {key::enter}, "-7", key::enter},
    {"long without picture takes letters; 12a stores 12", 'l', nullptr, "", "12a", {key::enter}, "12", key::enter},
    {"long of letters stores 0", 'l', nullptr, "5", "abc", {key::enter}, "0", key::enter},

    {"double: 12. fills the decimals", 'd', nullptr, "", "12.", {key::enter}, "12.00", key::enter},
    {"double: decimals typed after the point", 'd', nullptr, "", "12.5", {key::enter}, "12.50", key::enter},
    {"double: typing the last decimal moves on", 'd', nullptr, "", "3.25", {}, "3.25", key::enter},
    {"double: a point with nothing typed gives 0", 'd', nullptr, "7", ".", {key::enter}, "0.00", key::enter},
    {"double: minus sign", 'd', nullptr, "", "-4.", {key::enter}, "-4.00", key::enter},
    {"double: letters refused", 'd', nullptr, "", "x9.", {key::enter}, "9.00", key::enter},
    {"double: only a decimal number is read", 'd', "XXXXXXXX", "", "1e3", {key::enter}, "1.00", key::enter},
    {"double: hexadecimal is not a number", 'd', "XXXXXXXX", "", "0x10", {key::enter}, "0.00", key::enter},
    {"double: nan is not a number", 'd', "XXXXXXXX", "", "nan", {key::enter}, "0.00", key::enter},
    {"double: inf is not a number", 'd', "XXXXXXXX", "", "-inf", {key::enter}, "0.00", key::enter},

    {"date typed in full moves on", 'D', "DD/MM/YY", "        ", "010293", {}, "19930201", key::enter},
    {"blank date accepted as 8 blanks", 'D', "DD/MM/YY", "        ", "", {key::enter}, "        ", key::enter},
    {"blanking a date stores 8 blanks", 'D', "DD/MM/YY", "19930201", "      ", {}, "        ", key::enter},
    {"blanks inside a date become 0", 'D', "DD/MM/YY", "        ", " 1 293", {}, "19930201", key::enter},
    {"default date picture", 'D', nullptr, "        ", "311299", {}, "19991231", key::enter},
    {"missing day is 01", 'D', "MM/YY", "        ", "0493", {}, "19930401", key::enter},
    {"century letters", 'D', "DD/MM/CCYY", "        ", "01022001", {}, "20010201", key::enter},
    {"four year letters carry the century", 'D', "DD/MM/YYYY", "        ", "15062024", {}, "20240615", key::enter},
    {"four year letters kept on Enter", 'D', "DD/MM/YYYY", "20240615", "", {key::enter}, "20240615", key::enter},
    {"month name", 'D', "DD MMM YY", "        ", "05feb93", {}, "19930205", key::enter},
    {"month name of two letters", 'D', "DD MMM YY", "        ", "05de 93", {}, "19931205", key::enter},
    // Today is 25 Dec 2026 (the fixture's clock).
    {"date passed over keeps its century", 'D', "DD/MM/YY", "20260401", "", {key::enter}, "20260401", key::enter},
    {"a 19YY date passed over stays", 'D', "DD/MM/YY", "19260401", "", {key::enter}, "19260401", key::enter},
    {"new day, same year: century kept", 'D', "DD/MM/YY", "19800401", "0205", {key::enter}, "19800502", key::enter},
    {"new year: century nearest today", 'D', "DD/MM/YY", "19260401", "010427", {}, "20270401", key::enter},
    {"new date of this century", 'D', "DD/MM/YY", "        ", "010426", {}, "20260401", key::enter},
    {"new date of the last century", 'D', "DD/MM/YY", "20260401", "010480", {}, "19800401", key::enter},
    {"fifty years back is the earliest", 'D', "DD/MM/YY", "        ", "251276", {}, "19761225", key::enter},
    {"a day earlier goes ahead", 'D', "DD/MM/YY", "        ", "241276", {}, "20761224", key::enter},
    {"month name, century nearest", 'D', "DD MMM YY", "        ", "05feb27", {}, "20270205", key::enter},
};

// Joins the form fixture with a table row, so each row is a test of its own with its own SetUp.
class TypingTest : public FormTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, StoresWhatWasTyped) {
  const TypingCase& c = GetParam();
  Variables v;
  // All the variables are seeded from the same text, though only the one chosen by `kind` is
  // edited. The conversions give 0 for blank or empty text, so `initial` may be "" but not
  // nullptr.
  v.text = c.initial;
  v.integer = std::atoi(c.initial);
  v.long_value = std::atol(c.initial);
  v.real = std::atof(c.initial);
  ASSERT_GE(add_field(c.kind, v), 0);
  // Has to come after add_field, because a picture goes to the field added last.
  if (c.picture) g4template(c.picture);
  script_type(c.typed);
  // The whole script is queued before the form starts, as nothing can be added while g4run_form is
  // running.
  for (int k : c.keys) script_keys({k});
  // Stays -1 when the script runs out, because the exception leaves before the assignment. No row
  // expects -1, so a form that wants more keys than its row gives fails below.
  int last = -1;
  try {
    last = g4run_form();
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(stored_as_text(c.kind, v), c.stored) << c.name;
  EXPECT_EQ(last, c.last_key) << c.name;
  // Catches a read that ended too early. "3.25" has to end on its last digit, and a row with an
  // ending key must really get as far as that key.
  EXPECT_EQ(script_keys_left(), 0) << c.name;
}

// Test names may hold only letters, digits and underscores, which rules out the case names, so the
// index is used. Inserting a row renumbers those after it; the name in the failure message is the
// surer guide.
INSTANTIATE_TEST_SUITE_P(Kinds, TypingTest, ::testing::ValuesIn(kTyping),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// ---- the bell ---------------------------------------------------------------

TEST_F(FormTest, RejectedKeyRingsTheBellOnHandle1) {
  std::string text = "   ";
  g4text_field(1, 5, &text);
  g4template("999");
  // The 1 is accepted and the x refused, then Enter stores the field.
  read_typed("1x", {key::enter});
  // Equality checks two things: one refused key gives one bell, and nothing else is written to
  // that output.
  EXPECT_EQ(script_stdout(), "\a");
  EXPECT_EQ(text, "1  ");
}

// ---- moving between fields ------------------------------------------------

TEST_F(FormTest, EscStoresTheFieldBeingEditedAndKeepsTheOthers) {
  // Without a picture each field is as long as its text, four here, so a single letter replaces
  // only the first character.
  std::string a = "aaaa", b = "bbbb", c = "cccc";
  g4text_field(1, 5, &a);
  g4text_field(2, 5, &b);
  g4text_field(3, 5, &c);
  // Enter stores the first field and moves on; Esc stores the second and ends the read before the
  // third is reached.
  EXPECT_EQ(read_typed("X", {key::enter, 'Y', key::esc}), key::esc);
  EXPECT_EQ(a, "Xaaa");
  EXPECT_EQ(b, "Ybbb");
  EXPECT_EQ(c, "cccc");
}

// No key separates the two fields: "ab" fills the two positions of the first, and "cd" goes on
// into the second. Only the first has the upper-casing picture, which shows where the split fell.
TEST_F(FormTest, TypingTheLastCharacterMovesToTheNextField) {
  std::string a = "  ", b = "    ";
  g4text_field(1, 5, &a);
  g4template("!!");
  g4text_field(2, 5, &b);
  g4template("XXXX");
  EXPECT_EQ(read_typed("abcd", {key::enter}), key::enter);
  EXPECT_EQ(a, "AB");
  EXPECT_EQ(b, "cd  ");
}

// The letters show where each move landed. With Down, Down, Shift-Tab, Ctrl-Z, the letters a, b
// and c go into fields 1, 2 and 3, d replaces b in field 2 and e replaces a in field 1. They
// replace instead of being added behind because a field is entered at its first position; Up on
// the first field goes back there too.
TEST_F(FormTest, MovingKeys) {
  struct Case {
    const char* name;
    std::vector<int> moves;  // letter i is typed before move i; Esc at the end
    const char* fields;      // the four fields afterwards, joined by '|'
  };
  const std::vector<Case> cases = {
      {"Enter, Tab, Ctrl-B go forward", {key::enter, key::tab, key::ctrl_b}, "a  |b  |c  |d  "},
      {"Up stays on the first field", {key::up, key::up}, "c  |   |   |   "},
      {"Shift-Tab and Ctrl-Z go back", {key::down, key::down, key::shift_tab, key::ctrl_z}, "e  |d  |c  |   "},
      {"Ctrl-End and Ctrl-Home", {key::ctrl_end, key::ctrl_home}, "c  |   |   |b  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest calls SetUp once for the whole test, so the loop calls it again to give each case
    // a fresh form.
    SetUp();
    // Made at full size before any address is taken. Growing the vector later would move the
    // strings and leave the fields pointing at freed memory.
    std::vector<std::string> v(4, "   ");
    for (int i = 0; i < 4; ++i) {
      g4text_field(i + 1, 5, &v[static_cast<size_t>(i)]);
      g4template("XXX");
    }
    char letter = 'a';
    for (int move : c.moves) {
      // Elements of a braced list are evaluated from left to right, so the letter is queued before
      // its move.
      script_keys({letter++, move});
    }
    // One more letter marks where the last move ended, and Esc stores that field as well.
    script_keys({letter, key::esc});
    EXPECT_EQ(read({}), key::esc);
    EXPECT_EQ(v[0] + "|" + v[1] + "|" + v[2] + "|" + v[3], c.fields);
  }
}

// ---- dates -----------------------------------------------------------------

TEST_F(FormTest, IllegalDateShowsTheBoxAndTheCursorStays) {
  std::string date(8, ' ');
  std::string after = "  ";
  g4date_field(1, 5, &date);
  g4template("DD/MM/YY");
  g4text_field(2, 5, &after);
  g4template("XX");
  // The keys run out while the box waits for its key.
  EXPECT_EQ(read_typed("310293"), -1);
  const std::string dump = screen_dump();
  // The message box of two strings, 15 wide: corners (10, 30) and (14, 50),
  // the line on inner row 1, column 2.
  EXPECT_EQ(screen_text(10, 33, 15), " Illegal Date: ") << dump;
  // Inner row 1, column 2 of a box at (10, 30) is screen row 10 + 1 + 1 = 12 and column 30 + 1 + 2
  // = 33. The date is shown in its picture, with the slashes.
  EXPECT_EQ(screen_text(12, 33, 8), "31/02/93") << dump;
  EXPECT_EQ(screen_char(10, 30), 201);
  EXPECT_EQ(screen_char(14, 50), 188);
}

// The key that closes the box is used up by it. The date field then waits again from its first
// position, with the rejected digits still on show and the box gone from the screen.
TEST_F(FormTest, AfterTheIllegalDateBoxTheFieldIsReadAgain) {
  std::string date(8, ' ');
  std::string after = "  ";
  g4date_field(1, 5, &date);
  g4template("DD/MM/YY");
  g4text_field(2, 5, &after);
  g4template("XX");
  script_type("310293");
  script_keys({' '});  // closes the box
  // The result is -1 because the field wants more keys; an accepted date would have moved the
  // cursor to row 2.
  EXPECT_EQ(read({}), -1);
  EXPECT_TRUE(cursor_at(1, 5)) << video_cursor_row() << "," << video_cursor_column();
  EXPECT_EQ(at(1, 5, 8), "31/02/93");
  EXPECT_EQ(screen_dump().find("Illegal"), std::string::npos);
}

TEST_F(FormTest, CorrectedDateIsStoredAndTheReadGoesOn) {
  std::string date(8, ' ');
  std::string after = "  ";
  g4date_field(1, 5, &date);
  g4template("DD/MM/YY");
  g4text_field(2, 5, &after);
  g4template("XX");
  script_type("310293");
  script_keys({' '});
  // Typing starts at the first position, so the six digits replace the whole rejected date.
  // Completing it moves on, and "ok" fills the second field, which ends the read.
  script_type("280293ok");
  EXPECT_EQ(read({}), key::enter);
  EXPECT_EQ(date, "19930228");
  EXPECT_EQ(after, "ok");
}

TEST_F(FormTest, DateWithoutPictureIsEightWideWhateverItsSizes) {
  std::string date(8, ' ');
  g4date_field(1, 5, &date);
  // A length of 6 would leave no room for DD/MM/YY, so a date without a picture has to disregard
  // it.
  g4sizes(6, 0);
  EXPECT_EQ(read_typed("010293"), key::enter);
  EXPECT_EQ(date, "19930201");
}

// Esc passes the check by and stores the date as it stands, so a caller that gets key::esc may
// find a day such as 31 February in the variable.
TEST_F(FormTest, EscLeavesAnIllegalDateWithoutTheBox) {
  std::string date(8, ' ');
  g4date_field(1, 5, &date);
  EXPECT_EQ(read_typed("3102", {key::esc}), key::esc);
  EXPECT_EQ(date, "20000231");  // the blank year is "00", nearest today 2000
}

// ---- what the screen shows while typing ------------------------------------

TEST_F(FormTest, DecimalPointMovesTheDigitsBeforeIt) {
  double value = 0;
  g4double_field(1, 5, &value);
  // The point leaves the cursor among the decimals with the field unfinished, so the keys run out.
  EXPECT_EQ(read_typed("12."), -1);
  EXPECT_EQ(at(1, 5, 8), "   12.00");
  // The field is eight wide with two decimals, so its point stands at offset 5, screen column 10
  // of the window. The cursor waits just after it, on the first decimal.
  EXPECT_TRUE(cursor_at(1, 11));
}

// Ten characters are edited through a window of four. After six letters the cursor is at offset 6,
// so the window shows offsets 3 to 6, which are D, E, F and a blank, and the cursor stands on
// column 5 + 3 = 8.
TEST_F(FormTest, NarrowFieldScrollsToKeepTheCursorInside) {
  std::string text(10, ' ');
  g4text_field(1, 5, &text);
  g4sizes(10, 4);
  EXPECT_EQ(read_typed("ABCDEF"), -1);
  EXPECT_EQ(at(1, 5, 5), "DEF  ");  // the fifth cell is the window, not the field
  EXPECT_TRUE(cursor_at(1, 8));
  script_keys({key::home});
  EXPECT_EQ(read({}), -1);
}

TEST_F(FormTest, FieldsShowInTheFieldAttributeWithHelpOnRow24) {
  std::string a = "abc", b = "xyz";
  g4text_field(1, 5, &a);
  g4help_line("Type the first");
  g4text_field(2, 5, &b);
  EXPECT_EQ(read({}), -1);
  EXPECT_EQ(at(1, 5, 3), "abc");
  EXPECT_EQ(at(2, 5, 3), "xyz");
  // Attributes are read at screen positions, so the window's origin is added here, while at()
  // takes positions inside the window.
  EXPECT_EQ(screen_attr(kTop + 1, kLeft + 5), 112);
  // Column 8 is the first cell after the three letters and shows that the field's attribute ends
  // with the field.
  EXPECT_EQ(screen_attr(kTop + 1, kLeft + 8), 30);
  EXPECT_EQ(screen_text(24, 0, 15), "Type the first ");
  EXPECT_EQ(screen_attr(24, 0), 14);

  // The first read stopped in the middle of the form, so the second part starts again from a fresh
  // one.
  SetUp();
  g4text_field(1, 5, &a);
  g4help_line("Type the first");
  g4text_field(2, 5, &b);
  EXPECT_EQ(read({key::enter}), -1);  // the second field has no help line
  // Moving to a field without help has to blank the line, or the first field's text would stay
  // there.
  EXPECT_EQ(screen_text(24, 0, 14), std::string(14, ' '));
}

TEST_F(FormTest, EndOfReadClearsTheHelpLineAndParksTheCursor) {
  std::string a = "abc";
  g4text_field(1, 5, &a);
  g4help_line("Help me");
  EXPECT_EQ(read({key::enter}), key::enter);
  EXPECT_EQ(screen_text(24, 0, 7), "       ");
  // Only asks that the cursor be off the 25 by 80 screen; either coordinate out of range will do.
  EXPECT_FALSE(video_cursor_row() >= 0 && video_cursor_row() < 25 && video_cursor_column() >= 0 &&
               video_cursor_column() < 80);
}

// ---- insert mode ------------------------------------------------------------

TEST_F(FormTest, InsertModeShiftsTheRunAndLastsAcrossReads) {
  std::string a = "ABCD";
  g4text_field(1, 5, &a);
  g4template("XXXX");
  // Keeps the field after the first read, so that the second one edits the same variable without
  // adding it again.
  g4drop_fields(0);
  // The inserted x pushes the run right inside its four positions and D falls off the end: ABCD
  // becomes xABC.
  EXPECT_EQ(read({key::ins, 'x', key::enter}), key::enter);
  EXPECT_EQ(a, "xABC");
  EXPECT_TRUE(g4insert_mode());
  EXPECT_EQ(video_cursor_shape_start(), 4);
  EXPECT_EQ(video_cursor_shape_end(), 7);

  // Insert is still on from the first read. Right goes to offset 1, y is inserted there and gives
  // xyAB, Ctrl-V switches insert off, and z then overwrites the A, leaving xyzB.
  EXPECT_EQ(read({key::right, 'y', key::ctrl_v, 'z', key::enter}), key::enter);
  EXPECT_EQ(a, "xyzB");
  EXPECT_FALSE(g4insert_mode());
  EXPECT_EQ(video_cursor_shape_start(), 6);
  EXPECT_EQ(video_cursor_shape_end(), 7);
}

// ---- releasing --------------------------------------------------------------

TEST_F(FormTest, FieldsAreReleasedAfterTheReadUnlessDropIsZero) {
  std::string a = "a";
  g4text_field(1, 5, &a);
  read({key::enter});
  EXPECT_EQ(g4first_field(window_), -1);

  const int kept = g4text_field(1, 5, &a);
  g4drop_fields(0);
  read({key::enter});
  EXPECT_EQ(g4first_field(window_), kept);
  // Changed behind the field's back: the next read has to fetch the value through the pointer
  // again, not show what it held before.
  a = "b";
  EXPECT_EQ(read({}), -1);
  EXPECT_EQ(at(1, 5, 1), "b");  // a second read shows the current value

  // Releases the kept fields at once, without waiting for another read.
  g4drop_fields(1);
  EXPECT_EQ(g4first_field(window_), -1);
  EXPECT_EQ(g4run_form(), 0);  // no fields: nothing read
}

// The setting that keeps fields after a read does not keep them beyond their window; afterwards
// the old handle gives row -1.
TEST_F(FormTest, DisposingTheWindowFreesItsFields) {
  std::string a = "a";
  const int field = g4text_field(1, 5, &a);
  g4drop_fields(0);
  w4take_down(window_);
  w4dispose(window_);
  EXPECT_EQ(g4field_row(field), -1);
}

TEST_F(FormTest, PoolStartsWith20FieldsAndGrowsBy10) {
  // All 25 strings exist before the first address is taken, since the fields hold pointers to
  // them.
  std::vector<std::string> texts(25, "x");
  for (int i = 0; i < 20; ++i) g4text_field(i % 10, 0, &texts[static_cast<size_t>(i)]);
  EXPECT_EQ(toolkit::field_pool_capacity(), 20);
  for (int i = 20; i < 25; ++i) g4text_field(i % 10, 0, &texts[static_cast<size_t>(i)]);
  // Twenty fields fill the first block exactly, so the twenty-first is the one that makes the pool
  // grow; 25 then fit in 30.
  EXPECT_EQ(toolkit::field_pool_capacity(), 30);
}

TEST_F(FormTest, NullVariablesAreRefused) {
  EXPECT_EQ(g4text_field(1, 1, nullptr), -1);
  EXPECT_EQ(g4double_field(1, 1, nullptr), -1);
  EXPECT_EQ(g4template("X"), -1);  // no last field
  EXPECT_EQ(g4run_form(), 0);
}

// 123456789.00 takes twelve characters and the field has eight, so stars are shown. Passing over
// it must not read the stars back as a number. The same goes for 1234 in three cells.
TEST_F(FormTest, NumberTooWideForItsFieldSurvivesBeingPassedOver) {
  double big = 123456789.0;
  long wide = 1234;
  g4double_field(1, 5, &big);
  g4long_field(2, 5, &wide);
  g4sizes(0, 3);
  // One Enter passes the first field only, so the keys run out on the second.
  EXPECT_EQ(read({key::enter}), -1);
  EXPECT_EQ(at(1, 5, 8), "********");
  EXPECT_EQ(read({key::enter, key::enter}), key::enter);
  EXPECT_EQ(big, 123456789.0);
  EXPECT_EQ(wide, 1234);
}

TEST_F(FormTest, TypingOverStarsStoresTheTypedNumber) {
  double big = 123456789.0;
  g4double_field(1, 5, &big);
  // The first typed key clears the stars, so what is stored comes from the 5 alone.
  EXPECT_EQ(read({'5', key::enter}), key::enter);
  EXPECT_EQ(big, 5.0);
}

// ---- showing values ----------------------------------------------------------

TEST_F(FormTest, ShowAllFormatsEveryKind) {
  std::string text = "AB12", date = "19930201", blank_date(8, ' ');
  int yes = 1, no = 0, small = 42;
  long big = -1234567;
  double money = 3.5;
  g4text_field(0, 0, &text);
  // The same variable is shown twice, and the picture belongs only to this second field. Its
  // literal takes the place of the third character: AB12 shows as AB-2 with a blank behind it.
  g4text_field(1, 0, &text);
  g4template("XX-XX");
  g4date_field(2, 0, &date);
  g4date_field(3, 0, &blank_date);
  g4yesno_field(4, 0, &yes);
  g4yesno_field(5, 0, &no);
  g4template("Y");
  g4int_field(6, 0, &small);
  g4long_field(7, 0, &big);
  g4double_field(8, 0, &money);
  g4double_field(9, 0, &money);
  // Narrows the last field only, so the same 3.5 is shown eight wide on row 8 and six wide on row
  // 9.
  g4sizes(0, 6);
  g4show_all(window_);
  // The index is the field's row, so the order here has to follow the rows given above.
  const char* shown[] = {"AB12", "AB-2 ", "01/02/93", "  /  /  ", "T", "N",
                         "  42", "-1234567", "    3.50", "  3.50"};
  for (int row = 0; row < 10; ++row)
    EXPECT_EQ(at(row, 0, static_cast<int>(std::string(shown[row]).size())), shown[row]) << "row " << row;
}

}  // namespace

namespace {

// A refused field leaves no last field at all. The calls that follow it return -1 instead of
// changing the field added before.
TEST_F(FormTest, AFieldRefusedLeavesTheLastFieldOperationsIdle) {
  std::string first = "    ", date(8, ' ');
  ASSERT_GE(g4text_field(1, 5, &first), 0);
  EXPECT_EQ(g4date_field(2, 5, nullptr), -1);
  // Meant for the refused field: must not land on the one before it.
  EXPECT_EQ(g4template("99/99"), -1);
  EXPECT_EQ(g4help_line("Date"), -1);
  EXPECT_EQ(g4sizes(2, 2), -1);
  // Had the picture 99/99 reached the first field, its letters would have been refused.
  EXPECT_EQ(read_typed("ab/c", {key::enter}), key::enter);
  EXPECT_EQ(first, "ab/c");
  EXPECT_EQ(screen_text(24, 0, 4), "    ");
  // The next field added takes them again.
  ASSERT_GE(g4date_field(2, 5, &date), 0);
  EXPECT_EQ(g4template("DD/MM/YY"), 0);
}

}  // namespace
