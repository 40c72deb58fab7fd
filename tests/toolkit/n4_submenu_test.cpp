// Sub-menus run from an item, and pull-down bars whose menus drop from
// them and give way to the bar on Left and Right.
#include <vector>

#include "platform/keyboard.h"
#include "tests/toolkit/n4_fixture.h"
#include "toolkit/window_pool.h"

namespace {

using toolkit::window_at;

// Items are linked to the address of these handles, not to their value, so the variables have to
// outlive the builder that fills them. A new call of a builder overwrites them with the new
// windows.
int sub_window = -1;
int other_window = -1;

// The builder relies on call order: n4add_item adds to the box made last, and the value, action
// and link calls apply to the item added last. The sub-menu is therefore finished before the
// parent's box is made.
class SubmenuTest : public MenuTest {
 protected:
  // A pop-up menu whose second item runs a sub-menu of two items, as its
  // action or as its reaction.
  int parent_with_submenu(bool as_reaction = false) {
    sub_window = w4box_new(-1, -1, -1, -1);
    sub_one_ = n4add_item("One");
    // A negative value for "One", so that choosing it ends the parent as well; "Two" keeps its
    // default.
    n4item_value(-7);
    n4add_item("Two");
    const int parent = w4box_new(-1, -1, -1, -1);
    n4add_item("First");
    submenu_item_ = n4add_item("Sub");
    if (as_reaction)
      n4reaction(n4submenu);
    else
      n4on_select(n4submenu);
    n4item_link(&sub_window);
    // Sizing the parent also places the sub-menu linked to its item, which is never sized by a
    // call of its own.
    n4calc(parent, 2, 10);
    return parent;
  }
  int sub_one_ = -1, submenu_item_ = -1;
};

TEST_F(SubmenuTest, SubMenuIsPlacedBelowItsItem) {
  parent_with_submenu();
  // Parent inner area from (3, 11); "Sub" on row 4; the sub-menu's corner one
  // row below it, one column in: (5, 12), so its inner area starts at (6, 13).
  const toolkit::WindowRecord& sub = window_at(sub_window);
  EXPECT_EQ(sub.top, 6);
  EXPECT_EQ(sub.left, 13);
  EXPECT_EQ(sub.height, 2);
  EXPECT_TRUE(sub.has_under);
}

TEST_F(SubmenuTest, SubMenuResultsReachTheParent) {
  struct Case { const char* name; std::vector<int> keys; int result; bool sub_shown; };
  const Case cases[] = {
      {"a negative value chosen in the sub-menu ends both", {key::down, 13, 13}, -7, false},
      {"Esc in the sub-menu goes back to the parent", {key::down, 13, 27}, kRanOut, false},
      {"the sub-menu stays up while it runs", {key::down, 13}, kRanOut, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keys and windows of the previous case must go first; the builder then makes new windows and
    // refills the handles.
    script_start();
    w4reset_all();
    const int parent = parent_with_submenu();
    for (int k : c.keys) script_keys({k});
    EXPECT_EQ(run(parent, {}), c.result);
    EXPECT_EQ(window_at(sub_window).shown, c.sub_shown);
    if (c.sub_shown) {
      EXPECT_EQ(screen_text(6, 14, 3), "One") << screen_dump();
    }
  }
  // After Esc the parent still highlights the sub-menu's item.
  script_start();
  w4reset_all();
  const int parent = parent_with_submenu();
  // The first Esc closes the sub-menu and the second ends the parent, so here the result is 27
  // instead of kRanOut.
  EXPECT_EQ(run(parent, {key::down, 13, 27, 27}), 27);
  EXPECT_EQ(n4highlighted(parent), submenu_item_);
}

TEST_F(SubmenuTest, SubMenuRunAsAReactionOpensOnReachingItsItem) {
  struct Case { const char* name; std::vector<int> keys; int result; bool sub_shown; };
  // With a reaction, Down alone opens the sub-menu, so the first Enter already chooses "One".
  const Case cases[] = {
      {"it opens at once, placed as for an action", {key::down}, kRanOut, true},
      {"its negative value ends the parent too", {key::down, 13}, -7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_start();
    w4reset_all();
    const int parent = parent_with_submenu(true);
    EXPECT_EQ(window_at(sub_window).top, 6) << "sized by n4calc like an action's sub-menu";
    for (int k : c.keys) script_keys({k});
    EXPECT_EQ(run(parent, {}), c.result);
    EXPECT_EQ(window_at(sub_window).shown, c.sub_shown);
    if (c.sub_shown) {
      EXPECT_EQ(screen_text(6, 14, 3), "One") << screen_dump();
    }
  }
}

TEST_F(SubmenuTest, SubMenusLinkedInACircleAreSizedOnce) {
  int a = -1, b = -1;
  static int* a_var;
  static int* b_var;
  a_var = &a;
  b_var = &b;
  a = w4box_new(-1, -1, -1, -1);
  n4add_item("to b");
  n4on_select(n4submenu);
  // b is still -1 here. The link holds its address, so n4calc later finds the window that the next
  // line stores in it.
  n4item_link(b_var);
  b = w4box_new(-1, -1, -1, -1);
  n4add_item("to a");
  n4on_select(n4submenu);
  n4item_link(a_var);
  EXPECT_EQ(n4calc(a, 0, 0), 0) << "it ends";
  // If a were placed again from b's item, its corner would be on row 3 + 0 + 1 = 4 and its top
  // would be 5.
  EXPECT_EQ(window_at(a).top, 1);
  EXPECT_EQ(window_at(b).top, 3) << "one row below its item: (1 + 0 + 1) + 1";
}

class PulldownTest : public MenuTest {
 protected:
  // A bar "File" "Edit" with a pull-down under each.
  int bar() {
    sub_window = w4box_new(-1, -1, -1, -1);
    n4add_item("Open");
    close_ = n4add_item("Close");
    other_window = w4box_new(-1, -1, -1, -1);
    n4add_item("Copy");
    const int b = w4box_new(-1, -1, -1, -1);
    file_ = n4add_item("File");
    n4on_select(n4submenu);
    n4item_link(&sub_window);
    edit_ = n4add_item("Edit");
    n4on_select(n4submenu);
    n4item_link(&other_window);
    // Lays out the bar and places both linked pull-downs, so it has to follow the links. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(n4pulldown(b), 0);
    return b;
  }
  int file_ = -1, edit_ = -1, close_ = -1;
};

TEST_F(PulldownTest, BarLaysItsItemsOutInARow) {
  const int b = bar();
  const toolkit::WindowRecord& r = window_at(b);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.height, 1);
  EXPECT_EQ(r.width, 13);  // (4 + 3) + (4 + 3) - 1
  EXPECT_TRUE(r.horizontal);
  EXPECT_TRUE(r.has_under);
  // The pull-downs drop from the bar's row + 1 at the item's column.
  EXPECT_EQ(window_at(sub_window).top, 2);
  // "File" starts at column 1, so its pull-down has its corner at (1, 1) and its inner area at (2,
  // 2). "Edit" starts 4 + 3 = 7 columns further on, which gives 9.
  EXPECT_EQ(window_at(sub_window).left, 2);
  EXPECT_EQ(window_at(other_window).top, 2);
  EXPECT_EQ(window_at(other_window).left, 9);
  EXPECT_TRUE(window_at(sub_window).pull_down);

  EXPECT_EQ(run(b, {}), kRanOut);
  EXPECT_EQ(screen_text(0, 1, 4), "File");
  EXPECT_EQ(run_attr(0, 1, 4), 112);
  EXPECT_EQ(screen_text(0, 8, 4), "Edit");
  EXPECT_EQ(run_attr(0, 8, 4), 14);
}

TEST_F(PulldownTest, MovingKeysOfTheBarLeaveAPulldown) {
  struct Case { const char* name; std::vector<int> keys; int highlighted; bool file_open; };
  // The bar has two items, so Right and Left from "File" both end on "Edit".
  const Case cases[] = {
      {"Right in a pull-down moves the bar on", {13, key::right}, 1, false},
      {"Left wraps the bar back round", {13, key::left}, 1, false},
      {"Up and Down move inside the pull-down", {13, key::down, key::up}, 0, true},
      {"Up and Down do nothing on the bar", {key::down, key::up}, 0, false},
      {"Right on the bar moves it", {key::right}, 1, false},
      {"Esc closes the pull-down only", {13, 27}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_start();
    w4reset_all();
    const int b = bar();
    for (int k : c.keys) script_keys({k});
    EXPECT_EQ(run(b, {}), kRanOut);
    // The table holds positions 0 and 1, because the item numbers are not known until bar() has
    // run.
    EXPECT_EQ(n4highlighted(b), c.highlighted == 0 ? file_ : edit_);
    EXPECT_EQ(window_at(sub_window).shown, c.file_open);
  }
}

TEST_F(PulldownTest, PulldownLeavesWithTheKeyItWasGiven) {
  // The pull-down is run directly below, without its bar, but it still needs bar() to be built and
  // marked as a pull-down.
  bar();
  EXPECT_EQ(run(sub_window, {key::right}), key::right);
  EXPECT_EQ(run(sub_window, {key::ctrl_s}), key::ctrl_s);
  EXPECT_EQ(run(sub_window, {key::down, 13}), close_) << "an item without action gives its value";
}

}  // namespace
