// The browse and edit screen over a scratch table: records changed through
// the commands are read back with the engine; the screen through video memory.
#include <string>
#include <vector>

#include "tests/toolkit/v4_fixture.h"
#include "toolkit/n4.h"
#include "toolkit/window_pool.h"

namespace v4_test {
namespace {

// Record order, name order (ALICE, BOB, CAROL) and age order (CAROL, BOB, ALICE) all differ, so
// the names on the screen tell which order is in force.
const std::vector<Person> kThree = {
    {"CAROL", 30, "19600101"}, {"ALICE", 50, "19400202"}, {"BOB", 40, "19500303"}};

// Makes n records named P101, P102 and so on, with ages from 0. For the sizes used here, name
// order equals record order. Person keeps a bare pointer, so the strings live in a static vector,
// and the next call invalidates the rows returned before.
std::vector<Person> many(int n) {
  std::vector<Person> rows;
  static std::vector<std::string> names;
  names.clear();
  names.reserve(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) names.push_back("P" + std::to_string(100 + i));
  for (int i = 0; i < n; ++i) rows.push_back({names[static_cast<size_t>(i)].c_str(), i, "19900101"});
  return rows;
}

// ---- start, the bar, the end -----------------------------------------------

TEST_F(ScreenTest, BarItemsAndTheSwitchItem) {
  make_people(kThree, true);
  EXPECT_FALSE(run({}));
  EXPECT_EQ(screen_text(0, 0, 56), " Help   Modify   Add   Position   Find   Browse   Exit  ");
  EXPECT_EQ(form_name(), "CAROL");

  // PEOPLE already exists in the current folder; fresh() moves to a new one, so it can be created
  // again without indexes.
  fresh();
  make_people(kThree);
  EXPECT_FALSE(run({}, false));  // no field list, no index: neither Find nor the switch
  EXPECT_EQ(screen_text(0, 0, 40), " Help   Modify   Add   Position   Exit  ");
}

TEST_F(ScreenTest, EscOnTheBarDoesNothing) {
  make_people(kThree);
  EXPECT_TRUE(run({key::esc, 'X'}));  // the bar has no exit key 1
  // Had Esc ended the screen, the X would still be waiting in the script.
  EXPECT_EQ(script_keys_left(), 0);
}

TEST_F(ScreenTest, MenuDefaultsArePutBackAtTheEnd) {
  make_people(kThree, true);
  // Four different values, so that a swapped or forgotten one shows. The bar itself runs without
  // an exit key 1, so 27 can be there afterwards only if it was put back.
  n4defaults(27, 3, '0', '9');  // a caller's own
  EXPECT_TRUE(run({'X'}));
  const toolkit::WindowState& ws = toolkit::window_state();
  EXPECT_EQ(ws.default_exit1, 27);
  EXPECT_EQ(ws.default_exit2, 3);
  EXPECT_EQ(ws.default_low, '0');
  EXPECT_EQ(ws.default_high, '9');
}

TEST_F(ScreenTest, ExitClearsTheScreenAndKeepsThePosition) {
  make_people(kThree);
  EXPECT_TRUE(run({'T', key::down, key::down, 'X'}));
  // The dump may hold nothing but blanks and line ends.
  EXPECT_EQ(screen_dump().find_first_not_of(" \n"), std::string::npos);
  EXPECT_EQ(d4record_number(), 3);
}

TEST_F(ScreenTest, AltLettersAndThePullDownExitToo) {
  make_people(kThree);
  EXPECT_TRUE(run({key::alt('X')}));
  // Inside a pull-down letters are its hot keys: Alt-X ends it and the bar.
  EXPECT_FALSE(run({key::right, key::enter, 'X'}));
  EXPECT_TRUE(run({key::alt('X')}));
}

TEST_F(ScreenTest, EmptyTable) {
  // The first A is the command and the second begins the name ANN. Then come 21 for the age and an
  // Enter that passes the empty date.
  make_people({});
  // Modify, Delete and Undelete do nothing; Add Blank appends the first record.
  EXPECT_TRUE(run({'M', 'D', 'U', 'A', 'A', 'N', 'N', key::enter, '2', '1', key::enter, key::enter, 'X'}));
  EXPECT_EQ(d4record_count(), 1);
  // NAME is 10 wide and is read back with its padding: 3 letters and 7 blanks.
  EXPECT_EQ(name_of(1), "ANN       ");
  d4goto_record(1);
  EXPECT_EQ(f4as_int(people().age), 21);
  EXPECT_FALSE(d4is_deleted());
}

TEST_F(ScreenTest, EmptyTableShowsTheBlankRecord) {
  make_people({});
  EXPECT_FALSE(run({}));
  EXPECT_EQ(screen_text(kFormNameRow, kFormColumn, 10), std::string(10, ' '));
  // BORN stands four screen rows below NAME; a blank date still shows the slashes of its template.
  EXPECT_EQ(screen_text(kFormNameRow + 4, kFormColumn, 8), "  /  /  ");
}

// ---- modify -----------------------------------------------------------------

TEST_F(ScreenTest, ModifyWritesTheRecord) {
  make_people(kThree);
  // Typing overwrites from the first column: DAVE covers CARO and the old L stays, giving DAVEL.
  // One Enter for each of the three fields then leaves the form.
  EXPECT_TRUE(run({'M', 'D', 'A', 'V', 'E', key::enter, key::enter, key::enter, 'X'}));
  EXPECT_EQ(name_of(1), "DAVEL     ");
  EXPECT_EQ(d4record_count(), 3);
}

TEST_F(ScreenTest, EscInModifyLeavesTheStoredRecord) {
  make_people(kThree);
  EXPECT_FALSE(run({'M', 'Z', 'Z', 'Z', key::esc}));
  // The form is filled from the stored record again; the typed text would have left ZZZOL.
  EXPECT_EQ(form_name(), "CAROL");
  EXPECT_EQ(name_of(1), "CAROL     ");
}

TEST_F(ScreenTest, PgDnWhileEditingSavesThenPages) {
  make_people(kThree);
  EXPECT_FALSE(run({'M', 'K', key::pgdn}));
  EXPECT_EQ(form_name(), "ALICE");
  EXPECT_EQ(name_of(1), "KAROL     ");
}

// A hook that makes the engine refuse the first write of a record named
// RETRY..., as a calculation that overflows its field would.
int hook_calls_before_refusal = 0;
// Puts a number too large for the 3-digit AGE into a record whose name begins with RETRY once the
// counter has reached 0. The && order matters: the counter goes down only for such names. After
// the refusal it is -1, so RETRY2 passes although it has the same beginning.
int refusing_hook(int, int) {
  const std::string name = f4as_text(people().name);
  if (name.rfind("RETRY", 0) == 0 && hook_calls_before_refusal-- == 0) f4put_double(people().age, 123456.0);
  return 0;
}

TEST_F(ScreenTest, RefusedWriteReadsTheFormAgain) {
  make_people(kThree);
  // Refuse the very first RETRY record; an earlier run of the hook may have left the counter below
  // 0.
  hook_calls_before_refusal = 0;
  v4row_hook(refusing_hook);
  EXPECT_TRUE(run({'M', 'R', 'E', 'T', 'R', 'Y', key::enter, key::enter, key::enter,
                   // the form again, on the name
                   key::ctrl_y, 'R', 'E', 'T', 'R', 'Y', '2', key::enter, key::enter, key::enter, 'X'}));
  EXPECT_EQ(name_of(1), "RETRY2    ");
  // The value the hook put in must not survive the refused write: AGE is the stored 30 again.
  EXPECT_EQ(f4as_int(people().age), 30);
  EXPECT_EQ(reported_errors(), std::vector<int>{210});
}

// ---- add ------------------------------------------------------------------

TEST_F(ScreenTest, AddCopyAppendsTheCurrentRecord) {
  make_people(kThree);
  // PgDn goes to record 2 first, so the copy can be told from one of the first record. The three
  // Enters accept the fields unchanged.
  EXPECT_TRUE(run({key::pgdn, 'C', key::enter, key::enter, key::enter, 'X'}));
  ASSERT_EQ(d4record_count(), 4);
  EXPECT_EQ(name_of(4), "ALICE     ");
  EXPECT_EQ(name_of(2), "ALICE     ");
}

TEST_F(ScreenTest, EscInAddAppendsNothing) {
  make_people(kThree);
  EXPECT_FALSE(run({'A', 'Q', key::esc}));
  EXPECT_EQ(d4record_count(), 3);
  EXPECT_EQ(form_name(), "CAROL");
}

TEST_F(ScreenTest, AddInBrowseUsesTheRowAfterTheLast) {
  make_people(kThree);
  EXPECT_FALSE(run({'Z', 'A', 'D', 'A', 'N', key::enter, key::enter, key::enter}));
  EXPECT_EQ(d4record_count(), 4);
  // Three records fill rows 0 to 2, so the new one is typed and stays on row 3.
  EXPECT_EQ(list_name(3), "DAN");
  EXPECT_EQ(video_cursor_row(), kListFirstRow + 3);
}

// A record added or changed so that it sorts before the records above its
// row comes to the top: it is current there, and the next Modify edits it.
TEST_F(ScreenTest, ARecordThatSortsNearTheTopIsCurrentWhereItLands) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // after Z and B: the last of 17 records on row 16
    long record;            // the record added or changed
  };
  // AAA sorts before P101. In the second case A covers only the P of P117, and A117 sorts first as
  // well.
  const std::vector<Case> cases = {
      {"Add", {'A', 'A', 'A', 'A', key::enter, key::enter, key::enter}, 18},
      {"Modify", {'M', 'A', key::enter, key::enter, key::enter}, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // 17 records fill the list exactly, which puts the last one on the bottom row, as far as
    // possible from where it will land.
    make_people(many(17), true);
    i4make_current(i4find_open("NAMEIX"));
    script_keys({'Z', 'B'});
    for (int k : c.keys) script_keys({k});
    EXPECT_FALSE(run({}));
    // name_of moves the engine to the record it reads, so this record is also current when the
    // screen is run again below.
    EXPECT_EQ(list_name(0), trimmed(name_of(c.record)));
    EXPECT_EQ(video_cursor_row(), kListFirstRow);

    // The screen starts again on the record it left current.
    EXPECT_FALSE(run({'Z', 'M', 'Z', key::enter, key::enter, key::enter}));
    EXPECT_EQ(name_of(c.record)[0], 'Z');
    // With the new name at the top, P101 to P116 fill rows 1 to 16. Record 16 is thus what a
    // Modify aimed at the old bottom row would have changed.
    EXPECT_EQ(name_of(16), "P116      ");
  }
}

// ---- delete marks ---------------------------------------------------------

// A new record is unmarked, whatever it copies and whatever row it is read
// on: the form shows no "*" and the appended record has no mark.
TEST_F(ScreenTest, NewRecordsStartUnmarked) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // after the last record is marked deleted
    bool browse;
  };
  const std::vector<Case> cases = {
      {"Add Blank", {'A'}, false},
      {"Add Copy", {'C'}, false},
      {"Add Blank on a full browse screen", {'A'}, true},
      {"Add Copy on a full browse screen", {'C'}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // A full screen, so that in the browse cases the new record is read on the bottom row, where
    // the marked record was shown.
    make_people(many(17));
    script_keys({'Z', 'B', 'D'});
    if (!c.browse) script_keys({'E'});
    for (int k : c.keys) script_keys({k});
    EXPECT_FALSE(run({}));  // the keys run out in the form
    // The mark is expected one column left of the first field, on the bottom list row or on the
    // form's NAME row.
    const int row = c.browse ? kListFirstRow + kListRows - 1 : kFormNameRow;
    const int column = c.browse ? kListNameColumn : kFormColumn;
    EXPECT_EQ(screen_text(row, column - 1, 1), " ") << screen_dump();
  }

  fresh();
  make_people(kThree);
  EXPECT_TRUE(run({'D', 'C', key::enter, key::enter, key::enter, 'X'}));
  // The stored marks are checked with a reader other than the engine that wrote them. The call
  // closes the tables, so it has to come last.
  EXPECT_EQ(people_as_dbf_reads(),
            "*|CAROL|30.00|19600101\n"
            " |ALICE|50.00|19400202\n"
            " |BOB|40.00|19500303\n"
            " |CAROL|30.00|19600101\n");
}

TEST_F(ScreenTest, DeleteAndUndeleteMarkTheRecord) {
  make_people(kThree);
  EXPECT_FALSE(run({key::pgdn, 'D'}));
  EXPECT_EQ(screen_text(kFormNameRow, kFormColumn - 1, 1), "*");
  // Besides reading the mark, this leaves record 2 current for the next run.
  d4goto_record(2);
  EXPECT_TRUE(d4is_deleted());

  EXPECT_FALSE(run({'U'}));  // the screen starts again on the record left current
  EXPECT_EQ(screen_text(kFormNameRow, kFormColumn - 1, 1), " ");
  d4goto_record(2);
  EXPECT_FALSE(d4is_deleted());
}

TEST_F(ScreenTest, PullDownHotKeysChooseAtOnce) {
  make_people(kThree);
  // Modify pull-down, then D for "Delete Record".
  EXPECT_FALSE(run({key::right, key::enter, 'd'}));
  d4goto_record(1);
  EXPECT_TRUE(d4is_deleted());
  // These texts belong to the pull-down, not to the bar, so they show that it is up again after
  // the command.
  EXPECT_TRUE(screen_has("Modify Record"));
  EXPECT_TRUE(screen_has("Undelete Record"));
}

TEST_F(ScreenTest, CommandUnderAnOpenPullDownShowsItAgain) {
  make_people(kThree);
  EXPECT_FALSE(run({key::right, key::enter, key::pgdn}));
  EXPECT_TRUE(screen_has("Modify Record"));
  EXPECT_EQ(d4record_number(), 2);  // the record left current
  // Esc closes the pull-down and puts back what was under it: the new page.
  EXPECT_FALSE(run({key::right, key::enter, key::pgdn, key::esc}));
  EXPECT_FALSE(screen_has("Modify Record"));
  // The first run left record 2 current, so PgDn in the second run goes on to record 3.
  EXPECT_EQ(form_name(), "BOB");
}

TEST_F(ScreenTest, ModifyChosenInThePullDown) {
  make_people(kThree);
  // The second Enter takes the pull-down's first item, and Q covers the C of CAROL. The pull-down
  // is open again afterwards and would take a plain X as a hot key, so Alt-X ends the screen.
  EXPECT_TRUE(run({key::right, key::enter, key::enter, 'Q', key::enter, key::enter, key::enter,
                   key::alt('X')}));
  EXPECT_EQ(name_of(1), "QAROL     ");
}

TEST_F(ScreenTest, AddCopyChosenAtOnceByItsHotKey) {
  make_people(kThree);
  // Two Rights lead from Help to Add; the c needs no Enter after it.
  EXPECT_TRUE(run({key::right, key::right, key::enter, 'c', key::enter, key::enter, key::enter,
                   key::alt('X')}));
  ASSERT_EQ(d4record_count(), 4);
  EXPECT_EQ(name_of(4), "CAROL     ");
}

TEST_F(ScreenTest, UpAndDownInAPullDownMoveItsHighlightOnly) {
  make_people(kThree);
  // Down picks "Delete Record"; the record stays the first.
  EXPECT_FALSE(run({key::right, key::enter, key::down, key::enter}));
  d4goto_record(1);
  EXPECT_TRUE(d4is_deleted());
  // Had Down moved the record as well, the mark would be on this one.
  d4goto_record(2);
  EXPECT_FALSE(d4is_deleted());
}

TEST_F(ScreenTest, KeysThatEndTheFormAndWhatFollows) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* shown;
  };
  // The form has three fields, so the third Down or Enter is the one that leaves it.
  const std::vector<Case> cases = {
      {"Down past the last field saves and stays", {'M', key::down, key::down, key::down}, "CAROL"},
      {"Enter past the last field saves and stays", {'M', key::enter, key::enter, key::enter}, "CAROL"},
      {"PgDn saves and pages", {'M', key::pgdn}, "ALICE"},
      {"lower-case letters are commands", {'m', key::enter, key::enter, key::enter, 'b'}, "BOB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    make_people(kThree);
    // run() takes a braced list, which a vector cannot be turned into, so the keys are queued one
    // by one and run() adds none.
    for (int k : c.keys) script_keys({k});
    EXPECT_FALSE(run({}));
    EXPECT_EQ(form_name(), c.shown);
  }
}

// ---- moving ----------------------------------------------------------------

TEST_F(ScreenTest, MovesInEditMode) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* shown;
  };
  // The form shows one record at a time, so PgDn and PgUp move by a single record here, unlike in
  // the browse list.
  const std::vector<Case> cases = {
      {"Down", {key::down}, "ALICE"},
      {"Down past the last stays", {key::down, key::down, key::down, key::down}, "BOB"},
      {"Up at the first stays", {key::up}, "CAROL"},
      {"Bottom", {'B'}, "BOB"},
      {"Bottom then Top", {'B', 'T'}, "CAROL"},
      {"PgDn", {key::pgdn}, "ALICE"},
      {"PgDn at the last stays", {'B', key::pgdn}, "BOB"},
      {"PgUp", {'B', key::pgup}, "ALICE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    make_people(kThree);
    for (int k : c.keys) script_keys({k});
    EXPECT_FALSE(run({}));
    EXPECT_EQ(form_name(), c.shown);
  }
}

TEST_F(ScreenTest, BrowseRowsAndPaging) {
  make_people(many(40));
  EXPECT_FALSE(run({'Z'}));
  // In browse mode the switch item of the bar reads Edit instead of Browse.
  EXPECT_TRUE(screen_has("Edit  "));
  EXPECT_EQ(list_name(0), "P101");
  EXPECT_EQ(list_name(16), "P117");
  EXPECT_EQ(screen_text(kListFirstRow + 17, kListNameColumn, 4), "    ");  // below the rows

  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* top;
    int cursor_row;
  };
  // The expected tops follow from 17 rows and names P101 to P140. A page down gives 101 + 17 =
  // 118. Bottom puts 140 on row 16, so the top is 140 - 16 = 124, and a page up from there gives
  // 124 - 17 = 107.
  const std::vector<Case> cases = {
      {"Down moves the cursor only", {key::down, key::down}, "P101", 2},
      {"PgDn goes to the last row first", {key::pgdn}, "P101", 16},
      {"PgDn on the last row pages", {key::pgdn, key::pgdn}, "P118", 16},
      {"Down below the last row scrolls", {key::pgdn, key::down}, "P102", 16},
      {"PgUp goes to row 0 first", {key::down, key::pgup}, "P101", 0},
      {"Bottom puts the last record on the last row", {'B'}, "P124", 16},
      {"Up above row 0 scrolls", {'B', key::pgup, key::up}, "P123", 0},
      {"PgUp pages back", {'B', key::pgup, key::pgup}, "P107", 0},
      {"Top", {'B', 'T'}, "P101", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    make_people(many(40));
    script_keys({'Z'});
    for (int k : c.keys) script_keys({k});
    EXPECT_FALSE(run({}));
    EXPECT_EQ(list_name(0), c.top);
    EXPECT_EQ(video_cursor_row(), kListFirstRow + c.cursor_row);
  }
}

TEST_F(ScreenTest, BrowseDeletionMarksStandLeftOfTheFirstField) {
  make_people(kThree);
  EXPECT_FALSE(run({'Z', key::down, 'D'}));
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(screen_text(kListFirstRow + row, kListNameColumn - 1, 1), row == 1 ? "*" : " ") << row;
  EXPECT_EQ(screen_attr(kListFirstRow, kListNameColumn), 7);  // fields shown in 7
  EXPECT_EQ(video_cursor_row(), kListFirstRow + 1);
}

TEST_F(ScreenTest, BottomOfAShortTableIsItsLastFilledRow) {
  make_people(kThree);
  EXPECT_FALSE(run({'Z', 'B'}));
  // With fewer records than rows, Bottom moves the cursor and leaves the list starting on row 0.
  EXPECT_EQ(list_name(0), "CAROL");
  EXPECT_EQ(list_name(2), "BOB");
  EXPECT_EQ(video_cursor_row(), kListFirstRow + 2);
}

TEST_F(ScreenTest, BrowseEditsInPlaceAndSwitchesBack) {
  make_people(kThree);
  // EVE covers ALI, which gives EVECE. The last E comes after the form has ended, so it is the
  // command that switches to the form.
  EXPECT_FALSE(run({'Z', key::down, 'M', 'E', 'V', 'E', key::enter, key::enter, key::enter, 'E'}));
  EXPECT_EQ(name_of(2), "EVECE     ");
  EXPECT_EQ(form_name(), "EVECE");
  EXPECT_TRUE(screen_has("People form"));
}

TEST_F(ScreenTest, WithoutAFieldListEAndZDoNothing) {
  make_people(kThree);
  // Both keys are used up without effect, and the screen is still running when the script ends.
  EXPECT_FALSE(run({'Z', 'E'}, false));
  EXPECT_TRUE(screen_has("People form"));
  EXPECT_FALSE(screen_has("People list"));
}

// ---- the record number command ----------------------------------------------

TEST_F(ScreenTest, RecordNumberBox) {
  make_people(kThree);
  EXPECT_FALSE(run({'R'}));
  // The heading is centred: the box covers columns 20 to 58, 39 in all, so 23 characters leave 8
  // on either side and start at 28.
  EXPECT_EQ(screen_text(9, 28, 23), " Record Number Command ");
  EXPECT_EQ(screen_attr(9, 28), 112);
  // Both numbers are right-aligned and end in column 51, so they stand under each other.
  EXPECT_EQ(screen_text(11, 23, 29), "Enter Record Number:        1") << screen_dump();
  EXPECT_EQ(screen_text(12, 23, 29), "Records in Database:        3");
  EXPECT_EQ(screen_attr(11, 44), 112);  // the entry field
  EXPECT_EQ(screen_char(9, 20), 201);     // double line in 7
  EXPECT_EQ(screen_attr(9, 20), 7);
  EXPECT_EQ(screen_char(14, 58), 188);
  EXPECT_EQ(screen_char(12, 20), 186);
}

TEST_F(ScreenTest, RecordNumberMovesOnlyInsideTheTable) {
  struct Case {
    const char* typed;
    const char* shown;
    int end;  // the key that ends the box
  };
  // Records run from 1 to 3. Numbers just outside and a negative one leave CAROL showing, and so
  // does a valid 2 given up with Esc.
  for (const Case& c : {Case{"2", "ALICE", key::enter}, Case{"3", "BOB", key::enter},
                        Case{"0", "CAROL", key::enter}, Case{"4", "CAROL", key::enter},
                        Case{"-1", "CAROL", key::enter}, Case{"2", "CAROL", key::esc}}) {
    SCOPED_TRACE(c.typed);
    fresh();
    make_people(kThree);
    // The box opens with the current record number in its field; Ctrl-Y empties it, so the typed
    // text is the whole entry.
    script_keys({'R', key::ctrl_y});
    script_type(c.typed);
    EXPECT_FALSE(run({c.end}));
    EXPECT_EQ(form_name(), c.shown);
    EXPECT_FALSE(screen_has("Record Number Command"));
  }
}

// ---- indexes: choice and find ------------------------------------------------

TEST_F(ScreenTest, IndexMenuListsTheOpenIndexes) {
  make_people(kThree, true);
  EXPECT_FALSE(run({'S'}));
  EXPECT_TRUE(screen_has("Record Number Ordering"));
  EXPECT_TRUE(screen_has("NAMEIX.NDX"));
  EXPECT_TRUE(screen_has("AGEIX.NDX"));
}

TEST_F(ScreenTest, ChoosingAnIndexRedisplaysInItsOrder) {
  make_people(kThree, true);
  // Down goes from "Record Number Ordering" to the first index listed, NAMEIX.
  EXPECT_FALSE(run({'Z', 'S', key::down, key::enter}));
  EXPECT_EQ(list_name(0), "CAROL");  // the current record comes first ...
  EXPECT_EQ(list_name(1), "");       // ... and nothing sorts after CAROL
  EXPECT_EQ(i4current(), i4find_open("NAMEIX"));
  EXPECT_FALSE(screen_has("Record Number Ordering"));

  // The index chosen in the previous run still controls, so Top now means the first name.
  EXPECT_FALSE(run({'Z', 'T'}));
  EXPECT_EQ(list_name(0), "ALICE");
  EXPECT_EQ(list_name(1), "BOB");
  EXPECT_EQ(list_name(2), "CAROL");

  // R chooses "Record Number Ordering" at once; it is the start item next time.
  EXPECT_FALSE(run({'Z', 'T', 'S', 'r', 'S'}));
  EXPECT_EQ(i4current(), -1);
  // ALICE is record 2, so in record order BOB, record 3, follows her and CAROL is above the list.
  EXPECT_EQ(list_name(1), "BOB");  // ALICE first, then record order
  const int at = place_of("Record Number Ordering");
  // Stop here if the text is missing, since -1 cannot be split into a row and a column.
  ASSERT_GE(at, 0);
  EXPECT_EQ(screen_attr(at / 100, at % 100), 112);  // highlighted: the start item
  EXPECT_EQ(screen_attr(at / 100 + 1, at % 100), 14);
}

TEST_F(ScreenTest, FindBoxAndFinding) {
  make_people(kThree, true);
  i4make_current(i4find_open("NAMEIX"));
  EXPECT_FALSE(run({'F'}));
  // Centred again: columns 21 to 58 are 38 wide, and 6 characters leave 16 on either side.
  EXPECT_EQ(screen_text(9, 37, 6), " Find ");
  EXPECT_EQ(screen_attr(9, 37), 112);
  EXPECT_EQ(screen_char(9, 21), 201);  // double line in 7
  EXPECT_EQ(screen_attr(9, 21), 7);
  EXPECT_EQ(screen_char(16, 58), 188);
  EXPECT_EQ(screen_text(11, 25, 22), "Find Index: NAMEIX.NDX") << screen_dump();
  EXPECT_EQ(screen_text(13, 25, 27), "Enter the Find Information:");
  EXPECT_EQ(screen_attr(14, 25), 112);  // the 24-character entry field
  // The field starts at 25, so its last column is 25 + 24 - 1 = 48, and 49 is already outside it.
  EXPECT_EQ(screen_attr(14, 48), 112);
  EXPECT_NE(screen_attr(14, 49), 112);

  // The first letters of a key are enough to find it.
  EXPECT_FALSE(run({'F', 'B', 'O', key::enter}));
  EXPECT_EQ(form_name(), "BOB");
  EXPECT_FALSE(run({'F', 'A', 'Z', key::enter}));  // no exact key: the next higher
  EXPECT_EQ(form_name(), "BOB");
}

TEST_F(ScreenTest, FindPastTheLastKeyShowsTheBoxAndDoesNotMove) {
  make_people(kThree, true);
  EXPECT_FALSE(run({'F', 'Z', 'Z', key::enter}));  // no controlling index: the first one
  EXPECT_TRUE(screen_has(" The end of the file was reached finding data: "));
  EXPECT_TRUE(screen_has("ZZ"));
  // The space closes the message box, and the form must still show the record from before the
  // search.
  EXPECT_FALSE(run({'F', 'Z', 'Z', key::enter, ' '}));
  EXPECT_EQ(form_name(), "CAROL");
}

TEST_F(ScreenTest, FindByNumber) {
  make_people(kThree, true);
  i4make_current(i4find_open("AGEIX"));
  // The index is on a numeric field, so the typed text 40 has to be matched as a number; BOB is
  // the one aged 40.
  EXPECT_FALSE(run({'F', '4', '0', key::enter}));
  EXPECT_EQ(form_name(), "BOB");
}

// ---- help -------------------------------------------------------------------

TEST_F(ScreenTest, HelpBox) {
  make_people(kThree);
  EXPECT_FALSE(run({'H'}));
  EXPECT_TRUE(screen_has(" Help "));
  EXPECT_TRUE(screen_has("You can use the menu to select an option or you can press"));
  EXPECT_TRUE(screen_has("U  Remove the deletion mark from the current record."));
  EXPECT_TRUE(screen_has("<PgUp>  or <PgDn>   Move up/down one screen of records."));
  EXPECT_TRUE(screen_has("<Up or Down Arrow>  Move to the previous/next record."));
  // The space is used up in closing the help box, and Down then reaches the screen as a move to
  // the next record.
  EXPECT_FALSE(run({'H', ' ', key::down}));
  EXPECT_FALSE(screen_has("You can use the menu"));
  EXPECT_EQ(form_name(), "ALICE");
}

}  // namespace
}  // namespace v4_test
