// Running menus: the moving keys, hot keys, typed search, exit keys and the
// return range, actions and reactions and what their results do, notes on
// the message line, scrolling, the key hook.
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "tests/toolkit/n4_fixture.h"
#include "toolkit/window_pool.h"

namespace {

using toolkit::window_at;

// Kept outside the tests because an action is a plain function with no object to write to.
std::vector<int> chosen;  // values the recording action was called with

// The negative result ends the menu, so a case that expects -1 from the run is one where this
// action was called.
int record(int value) {
  chosen.push_back(value);
  return -1;
}

class MenuRunTest : public MenuTest {
 protected:
  // The list outlives each test, so it is emptied here; otherwise choices from an earlier test
  // would be counted.
  void SetUp() override {
    MenuTest::SetUp();
    chosen.clear();
  }
  // The programs' kind of menu: inert labels, leading-character hot keys that
  // only move, two items sharing R.
  int main_like() {
    // The number 0 marks an inert line, while the character '0' is a hot key. The labels count in
    // items_, so the first item that can be chosen has index 2 and the last has index 8.
    return build({{"Use cursor keys", 0},
                  {"", 0},
                  {"0 Browse", '0', nullptr, record},
                  {"1 Sales", '1', nullptr, record},
                  {"3 Post", '3', nullptr, record},
                  {"R Reports", 'R', nullptr, record},
                  {"P Pack", 'P', nullptr, record},
                  {"R Reindex", 'R', nullptr, record},
                  {"Q Quit", 'Q', nullptr, record}},
                 0, 20);
  }
};

// Each case checks the result, the highlight and the action together, so a key that only moves is
// told apart from one that chooses.
TEST_F(MenuRunTest, KeysMoveHighlightChooseAndLeave) {
  constexpr int none = -1;
  struct Case {
    const char* name;
    std::vector<int> keys;
    int result;       // kRanOut: still running when the keys ran out
    int highlighted;  // index of the highlighted item
    int chosen;       // index of the item whose action ran, or none
  };
  // Down from the last item, index 8, goes round and passes the labels at 0 and 1 to reach 2. R
  // first finds index 5, then 7, then 5 again, since each press searches on from the highlight.
  const Case cases[] = {
      {"Enter runs the first item that is not inert", {13}, -1, 2, 2},
      {"Down moves, skipping nothing", {key::down, 13}, -1, 3, 3},
      {"Up from the first wraps to the last", {key::up, 13}, -1, 8, 8},
      {"Down from the last wraps past the inert labels", {key::end, key::down, 13}, -1, 2, 2},
      {"Home goes to the first", {key::down, key::down, key::home, 13}, -1, 2, 2},
      {"control keys move too", {key::ctrl_x, key::ctrl_x, key::ctrl_e, 13}, -1, 3, 3},
      {"PgDn goes a page on, no further than the last", {key::pgdn, 13}, -1, 8, 8},
      {"PgUp comes back to the first", {key::end, key::ctrl_r, 13}, -1, 2, 2},
      {"a hot key with choose flag 0 only moves", {'3'}, kRanOut, 4, none},
      {"and Enter then runs it", {'3', 13}, -1, 4, 4},
      {"the first of two items sharing R", {'R'}, kRanOut, 5, none},
      {"pressing R again goes to the second", {'R', 'R'}, kRanOut, 7, none},
      {"and again back to the first", {'R', 'R', 'R'}, kRanOut, 5, none},
      {"case is ignored", {'r', 'r'}, kRanOut, 7, none},
      {"Esc leaves with 27", {27}, 27, 2, none},
      {"Ctrl-C leaves with 3", {3}, 3, 2, none},
      {"Left and Right do nothing in a vertical menu", {key::right, key::left, 13}, -1, 2, 2},
      {"an unknown key outside the return range is ignored", {'Z', 13}, -1, 2, 2},
      {"keys past 0x7F00 are ignored", {0x8000, 13}, -1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts an empty script, so keys that an earlier case left unread cannot drive this menu.
    script_start();
    w4reset_all();
    chosen.clear();
    const int w = main_like();
    for (int k : c.keys) script_keys({k});
    EXPECT_EQ(run(w, {}), c.result);
    // The highlight can still be asked for after the menu has been left, because leaving does not
    // dispose of the window.
    EXPECT_EQ(n4highlighted(w), items_[c.highlighted]);
    if (c.chosen == none)
      EXPECT_TRUE(chosen.empty());
    else
      EXPECT_EQ(chosen, std::vector<int>{items_[c.chosen]});
  }
}

// A hot key of -1 in build sets nothing, which leaves the item with its default. One key is enough
// here, with no Enter, and either case of the letter works.
TEST_F(MenuRunTest, DefaultHotKeyIsTheFirstLetterAndChoosesAtOnce) {
  for (int k : {'b', 'B'}) {
    w4reset_all();
    chosen.clear();
    const int w = build({{"Alpha", -1, nullptr, record}, {"Beta", -1, nullptr, record}}, 3, 3);
    EXPECT_EQ(run(w, {k}), -1);
    EXPECT_EQ(chosen, std::vector<int>{items_[1]});
  }
}

TEST_F(MenuRunTest, KeysInTheReturnRangeEndTheMenu) {
  // The first two values are the exit keys, and the last two are the ends of the range of keys
  // handed back to the caller.
  n4defaults(27, 3, 'a', 'z');
  const int w = build({{"Alpha", -1, nullptr, record}}, 3, 3);
  // No item answers to x and it lies in the range, so the key itself is the result.
  EXPECT_EQ(run(w, {'x'}), 'x');
  EXPECT_EQ(run(w, {'a'}), -1) << "a key that matches a hot key is not returned";
  // Turns off the first exit key and the range but keeps the second, so Ctrl-C still leaves the
  // menu.
  n4defaults(-1, 3, -1, -1);
  const int bar = build({{"Alpha", -1, nullptr, record}}, 3, 3);
  EXPECT_EQ(run(bar, {27, 'x'}), kRanOut) << "no exit key 1: Esc is ignored";
  EXPECT_EQ(run(bar, {3}), 3);
}

// Counts the calls over one run; the actions below capture nothing and need a variable they can
// reach.
int calls = 0;

TEST_F(MenuRunTest, ActionResults) {
  struct Case {
    const char* name;
    n4action action;
    std::vector<int> keys;
    int result, calls, highlighted;
  };
  // An action's result is read as a key if positive, ends the menu if negative, and asks for the
  // next key if 0. In the fourth case a single scripted Enter gives two calls: the first returns
  // 13, which runs the action again, and that call returns -5. An exit key coming from an action
  // is dropped, so Esc in an inner menu does not close the outer one too.
  const Case cases[] = {
      {"27 equals exit key 1 and is dropped: the menu goes on",
       [](int) { ++calls; return 27; }, {13}, kRanOut, 1, 0},
      {"a negative result leaves the menu with it",
       [](int) { return ++calls == 1 ? 27 : -1; }, {13, 13}, -1, 2, 0},
      {"a positive result is the next key", [](int) { ++calls; return key::down; }, {13},
       kRanOut, 1, 1},
      {"a handed Enter runs the next action", [](int) { return ++calls == 1 ? 13 : -5; }, {13},
       -5, 2, 0},
      {"0 reads the next key", [](int) { ++calls; return 0; }, {13, 27}, 27, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_start();
    w4reset_all();
    calls = 0;
    // Both items share the action, so the call count does not depend on where the highlight is.
    const int w = build({{"First", -1, nullptr, c.action}, {"Second", -1, nullptr, c.action}}, 3, 3);
    for (int k : c.keys) script_keys({k});
    EXPECT_EQ(run(w, {}), c.result);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(n4highlighted(w), items_[c.highlighted]);
  }
}

TEST_F(MenuRunTest, ItemWithoutActionReturnsItsValue) {
  const int w = build({{"First"}, {"Second"}}, 3, 3);
  // Applies to the item added last, so only "Second" gets 42.
  n4item_value(42);
  EXPECT_EQ(run(w, {13}), items_[0]) << "the value is the handle unless set";
  EXPECT_EQ(run(w, {key::down, 13}), 42);
}

// The reaction comes before the keyboard, and the keys left over prove it: when it returns -3 or
// 27 the scripted Enter is still unread. With 0 both keys are read; Enter does nothing on an item
// that has no action, and Esc leaves.
TEST_F(MenuRunTest, ReactionRunsBeforeEachKey) {
  struct Case { const char* name; int reaction_result; std::vector<int> keys; int result, keys_left; };
  const Case cases[] = {
      {"negative leaves at once", -3, {13}, -3, 1},
      {"positive is the key", 27, {13}, 27, 1},
      {"zero reads a key; Enter on an item with only a reaction is ignored", 0, {13, 27}, 27, 0},
  };
  // Static so that the reaction, a lambda without captures, can read the current case's value.
  static int reaction_result = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_start();
    w4reset_all();
    reaction_result = c.reaction_result;
    const int w = w4box_new(-1, -1, -1, -1);
    n4add_item("Reacting");
    // Belongs to the item added last, so it has to follow n4add_item.
    n4reaction([](int) { return reaction_result; });
    n4calc(w, 3, 3);
    for (int k : c.keys) script_keys({k});
    EXPECT_EQ(run(w, {}), c.result);
    EXPECT_EQ(script_keys_left(), c.keys_left);
  }
}

TEST_F(MenuRunTest, NotesShowOnTheMessageLineAndAreClearedOnLeaving) {
  const int w = build({{"First", -1, "A rather long first note"},
                       {"Second", -1, "Short"},
                       {"Third"}},
                      3, 3);
  EXPECT_EQ(run(w, {}), kRanOut);
  EXPECT_EQ(screen_text(24, 0, 26), "A rather long first note  ");
  EXPECT_EQ(run_attr(24, 0, 24), 14);

  // Each run begins at the first item again, so one Down reaches the second and two reach the
  // third.
  EXPECT_EQ(run(w, {key::down}), kRanOut);
  // The shorter note has to blank out the rest of the longer one it replaces.
  EXPECT_EQ(screen_text(24, 0, 26), "Short                     ");
  EXPECT_EQ(run(w, {key::down, key::down}), kRanOut);
  EXPECT_EQ(screen_row(24), std::string(80, ' ')) << "an item without a note clears the line";

  EXPECT_EQ(run(w, {27}), 27);
  EXPECT_EQ(screen_row(24), std::string(80, ' '));
}

TEST_F(MenuRunTest, LeavingTakesTheMenuDownAndRestoresTheScreen) {
  paint_pattern();
  const int backdrop = w4box_new(0, 0, 24, 78);
  // Taken before the menu is built, so it holds what the menu is going to cover.
  const auto before = snapshot();
  const int w = build({{"First", -1, "note"}, {"Second"}}, 3, 3);
  // build leaves the menu current, so another window is made current here to see whether the run
  // gives that place back.
  w4make_current(backdrop);
  EXPECT_EQ(run(w, {key::down, 27}), 27);
  // The message line is cleared, in the menu's item attribute.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(screen_char(24, c), ' ');
  // Row 24 is left out because the message line is cleared and not restored.
  for (int r = 0; r < 24; ++r)
    for (int c = 0; c < 80; ++c)
      ASSERT_EQ(screen_char(r, c), before[r * 80 + c].ch) << r << "," << c;
  EXPECT_FALSE(window_at(w).shown);
  EXPECT_EQ(w4make_current(-1), backdrop) << "the window current before the run";
}

TEST_F(MenuRunTest, MoreItemsThanFitScroll) {
  const char* texts[] = {"Item 1", "Item 2", "Item 3", "Item 4",
                         "Item 5", "Item 6", "Item 7", "Item 8"};
  // Both numbers are those in the item texts, counted from 1, unlike the indexes used in the other
  // tables.
  struct Case { const char* name; std::vector<int> keys; int first_shown, highlighted; };
  // Four of eight rows show. A move scrolls only as far as it must: PgDn takes the highlight from
  // 1 to 5, and starting the view at 2 is enough to show it. From the last page, 5 to 8, four Ups
  // reach 4, and the view moves back by one.
  const Case cases[] = {
      {"the first four at the start", {}, 1, 1},
      {"moving below the last row scrolls by one", {key::down, key::down, key::down, key::down}, 2, 5},
      {"End shows the last page", {key::end}, 5, 8},
      {"wrapping to the first goes back to the top", {key::end, key::down}, 1, 1},
      {"PgDn goes a page on", {key::pgdn}, 2, 5},
      {"moving above the first row scrolls back", {key::end, key::up, key::up, key::up, key::up}, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_start();
    w4reset_all();
    // Row 19: 25 - 19 - 2 = 4 rows, inner area from (20, 11).
    const int w = w4box_new(-1, -1, -1, -1);
    for (const char* t : texts) n4add_item(t);
    n4calc(w, 19, 10);
    for (int k : c.keys) script_keys({k});
    EXPECT_EQ(run(w, {}), kRanOut);
    for (int row = 0; row < 4; ++row) {
      const int number = c.first_shown + row;
      EXPECT_EQ(screen_text(20 + row, 12, 6), "Item " + std::to_string(number)) << screen_dump();
      // Checked on all four rows, so a highlight left behind by scrolling would be seen.
      EXPECT_EQ(screen_attr(20 + row, 12), number == c.highlighted ? 112 : 14) << "row " << row;
    }
    EXPECT_EQ(screen_char(24, 10), 0xC0) << "the bottom border stays on row 24";
  }
}

TEST_F(MenuRunTest, TypedSearchMarksTheTypedLetters) {
  struct Case { const char* name; std::vector<int> keys; int highlighted, marked; };
  // "a" and "ap" both stop at Apple, and "apr" moves on to Apricot. Taking the r off leaves the
  // highlight on Apricot with two letters marked, though Apple fits as well. A letter that fits
  // nothing is not kept, so "ax" marks one letter.
  const Case cases[] = {
      {"letters narrow the search", {'a', 'p', 'r'}, 1, 3},
      {"case is ignored", {'A', 'P'}, 0, 2},
      {"a letter that matches nothing is taken off again", {'a', 'x'}, 0, 1},
      {"Backspace takes the last letter off", {'a', 'p', 'r', key::backspace}, 1, 2},
      {"another word", {'b'}, 2, 1},
      {"a move forgets the typed letters", {'a', 'p', key::down, 'b'}, 2, 1},
      {"the item moved to shows none marked", {'a', 'p', key::down}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_start();
    w4reset_all();
    const int w = w4box_new(-1, -1, -1, -1);
    // In this mode letters build up a search text instead of acting as single hot keys.
    window_at(w).hot_key_mode = 2;
    for (const char* t : {"Apple", "Apricot", "Banana"}) {
      n4add_item(t);
      n4hot_key(t[0], 0, 0);
    }
    n4calc(w, 3, 3);
    for (int k : c.keys) script_keys({k});
    EXPECT_EQ(run(w, {}), kRanOut);
    const int row = 4 + c.highlighted;  // inner area from (4, 4), items at column 5
    // The cells after the typed letters are checked too, so a mark that was not removed after
    // Backspace fails.
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(screen_attr(row, 5 + i), i < c.marked ? 112 + 136 : 112) << "letter " << i;
  }
}

TEST_F(MenuRunTest, InertItemsAtTheEndsStopThePageKeys) {
  // Inert first and last items: the page keys stop at the nearest item that
  // can be chosen instead of going round to the other end.
  struct Case { const char* name; std::vector<int> keys; int highlighted; };
  // The items that can be chosen are 1 to 3. Only Down and Up go round the ends, while the page
  // keys stop there.
  const Case cases[] = {
      {"PgDn stops at the last choosable item", {key::pgdn}, 3},
      {"PgUp stops at the first", {key::end, key::pgup}, 1},
      {"End", {key::end}, 3},
      {"Home", {key::end, key::home}, 1},
      {"Down from the last goes round past both", {key::end, key::down}, 1},
      {"Up from the first goes round past both", {key::up}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_start();
    w4reset_all();
    const int w = build({{"Title", 0}, {"A", 'A'}, {"B", 'B'}, {"C", 'C'}, {"", 0}}, 3, 3);
    for (int k : c.keys) script_keys({k});
    EXPECT_EQ(run(w, {}), kRanOut);
    EXPECT_EQ(n4highlighted(w), items_[c.highlighted]);
  }
}

TEST_F(MenuRunTest, StartItemAndTheHotKeyOfTheHighlightedItem) {
  const int w = build({{"Alpha", -1, nullptr, record},
                       {"Beta", -1, nullptr, record},
                       {"Gamma", -1, nullptr, record}},
                      3, 3);
  // Sets only where the run will begin; nothing is drawn until the menu runs.
  EXPECT_EQ(n4start_item(w, items_[1]), 0);
  EXPECT_EQ(run(w, {}), kRanOut);
  EXPECT_EQ(n4highlighted(w), items_[1]) << "the run starts at the start item";
  EXPECT_EQ(run_attr(5, 5, 4), 112) << "Beta, on the second row, is highlighted";
  // Its own hot key, choosing at once, chooses it where it stands.
  EXPECT_EQ(run(w, {'b'}), -1);
  EXPECT_EQ(chosen, std::vector<int>{items_[1]});

  // build refills items_, so from here on the handles are those of `other`.
  const int other = build({{"Alpha", -1, nullptr, record}, {"Label", 0}}, 3, 3);
  n4start_item(other, items_[1]);
  EXPECT_EQ(run(other, {}), kRanOut);
  EXPECT_EQ(n4highlighted(other), items_[0]) << "an inert start item gives way to the first";
  EXPECT_EQ(n4start_item(other, 999), -1);
  // The handle is a valid one, but it belongs to `other`, so it is refused for `w`.
  EXPECT_EQ(n4start_item(w, items_[0]), -1) << "an item of another window";
}

// The action needs the handle of the menu it belongs to, which is known only once build has
// returned.
int redrawn_menu = -1;

TEST_F(MenuRunTest, AMenuTakenDownAndMarkedForRedrawIsShownAgain) {
  redrawn_menu = build({{"First", -1, nullptr,
                         [](int) {
                           // Takes the menu off the screen while it is running, wipes the window
                           // below and asks for a redraw. The 0 lets the menu go on, and it has to
                           // show itself again before it waits for the next key.
                           w4take_down(redrawn_menu);
                           w4wipe(-1);
                           n4redraw(redrawn_menu);
                           return 0;
                         }},
                        {"Second"}},
                       3, 3);
  EXPECT_EQ(run(redrawn_menu, {13}), kRanOut);
  EXPECT_TRUE(window_at(redrawn_menu).shown);
  EXPECT_EQ(screen_char(3, 3), 0xD5) << screen_dump();
  EXPECT_EQ(screen_text(4, 5, 5), "First");
  // The highlight has to come back along with the text, on the same item.
  EXPECT_EQ(run_attr(4, 5, 5), 112);
  EXPECT_EQ(screen_text(5, 5, 6), "Second");
}

int hook_keys_given = 0;

TEST_F(MenuRunTest, KeyHookReplacesTheKeyboard) {
  const int w = build({{"First", -1, nullptr, record}, {"Second", -1, nullptr, record}}, 3, 3);
  hook_keys_given = 0;
  // Gives Down once and Enter after that. The script is empty, so the run could not reach -1 if it
  // still read from there.
  n4key_hook([] { return ++hook_keys_given == 1 ? key::down : 13; });
  EXPECT_EQ(run(w, {}), -1);
  EXPECT_EQ(chosen, std::vector<int>{items_[1]});
  // Also takes the hook out again, so that later tests read the script.
  EXPECT_NE(n4key_hook(nullptr), nullptr) << "returns the hook it replaces";
}

// Outside the test for the same reason as the handle above: the actions capture nothing.
int doomed_menu = -1;

TEST_F(MenuRunTest, AnActionMayDisposeOfItsOwnMenu) {
  struct Case { const char* name; n4action action; int result; };
  // With its window gone the menu cannot go on, so the action's result is returned as it is. The 7
  // would otherwise have been taken as the next key.
  const Case cases[] = {
      {"disposed", [](int) { w4take_down(doomed_menu); w4dispose(doomed_menu); return 0; }, 0},
      {"disposed and the record taken by a new window",
       [](int) {
         w4take_down(doomed_menu);
         w4dispose(doomed_menu);
         // Takes over the freed record, so the old handle is valid again but names another window.
         // The run has to notice this and keep its hands off it.
         w4box_new(1, 1, 2, 2);
         return 7;
       },
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_start();
    w4reset_all();
    doomed_menu = build({{"Go", -1, nullptr, c.action}}, 3, 3);
    EXPECT_EQ(run(doomed_menu, {13}), c.result);
  }
  // Looks at the window made in the last case, so that case has to stay last.
  EXPECT_TRUE(w4is_window(doomed_menu)) << "the new window is left alone";
}

TEST_F(MenuRunTest, NothingToShowReturnsZero) {
  const int empty = w4box_new(-1, -1, -1, -1);
  n4calc(empty, 3, 3);
  EXPECT_EQ(run(empty, {13}), 0);
  // The Enter is still in the script, so the menu returned without waiting for a key.
  EXPECT_EQ(script_keys_left(), 1);
  EXPECT_EQ(run(999, {}), 0);
}

}  // namespace
