// The browse and edit screen's menus: the bar, its pull-downs, the index
// menu, and the key hook they all read their keys through.
#include <array>

#include "engine/d4.h"
#include "platform/keyboard.h"
#include "toolkit/n4.h"
#include "toolkit/v4_screen.h"
#include "toolkit/w4.h"
#include "toolkit/window_pool.h"

namespace toolkit {
namespace {

// The menu defaults before the screen changed them, put back at its end.
struct Defaults {
  int exit1 = 27, exit2 = 3, low = 0, high = 0;
};
// Filled by v4_build_menus and read back by v4_dispose_menus. It lives outside V4Screen, so
// clearing the screen state for a new run does not touch it.
Defaults saved_defaults;

int new_menu_window() { return w4box_new(-1, -1, -1, -1); }

// Adds an item to the current window. A null action leaves the item without a select routine, as
// for Exit.
void add_plain_item(const char* text, n4action action) {
  n4add_item(text);
  n4hot_key(0, 0, -1);
  if (action) n4on_select(action);
}

void add_pulldown_item(const char* text, n4action action, int value) {
  n4add_item(text);
  n4on_select(action);
  n4item_value(value);
}

// With no index open this returns before making a window, so index_menu stays -1, and
// v4_build_menus then leaves out the Find pull-down as well.
void build_index_menu() {
  V4Screen& s = v4_screen();
  const std::vector<int> indexes = i4open_list();
  if (indexes.empty()) return;
  // All names are stored before the first item takes a pointer to one. Adding a name later could
  // move the strings and leave the menu with dangling texts.
  s.index_names.clear();
  s.index_names.reserve(indexes.size());
  for (int ix : indexes) {
    const char* name = i4name(ix);
    s.index_names.emplace_back(name ? name : "");
  }
  // The item texts point into index_names: nothing is added to it from here on.
  const int controlling = i4current();
  s.index_menu = new_menu_window();
  // Record number ordering is the item to start on unless one of the open indexes proves to be the
  // controlling one.
  int start = n4add_item("Record Number Ordering");
  n4on_select(v4_index_choice);
  // v4_index_choice hands the tag to i4make_current, where -1 selects record number order.
  n4item_tag(-1);
  for (size_t i = 0; i < indexes.size(); ++i) {
    const int item = n4add_item(s.index_names[i].c_str());
    n4on_select(v4_index_choice);
    n4item_tag(indexes[i]);
    if (indexes[i] == controlling) start = item;
  }
  n4start_item(s.index_menu, start);
}

// The test for a negative handle matters because menus that were not built hold -1 and would
// otherwise match "no window".
bool is_one_of_our_menus(int window) {
  const V4Screen& s = v4_screen();
  return window >= 0 && (window == s.modify_menu || window == s.add_menu ||
                         window == s.position_menu || window == s.find_menu ||
                         window == s.index_menu);
}

int to_upper(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// Alt + one of the command letters counts as the letter.
int command_letter(int key) {
  static constexpr char kLetters[] = "ABCDEFHMRSTUXZ";
  for (const char* c = kLetters; *c; ++c)
    if (key == key::alt(*c)) return *c;
  // Plain letters come back unchanged and still match the cases in v4_key_hook. Alt with a letter
  // outside the list stays an Alt code.
  return key;
}

}  // namespace

// The index menu is built first because its handle decides whether there is a Find pull-down, and
// the pull-downs come before the bar items that link to them.
void v4_build_menus() {
  V4Screen& s = v4_screen();
  build_index_menu();

  const WindowState& ws = window_state();
  saved_defaults = {ws.default_exit1, ws.default_exit2, ws.default_low, ws.default_high};
  // The bar is created while the first exit key is -1, the pull-downs after it is back at 27. Both
  // keep 3 as the second, which is what the key hook returns for X.
  n4defaults(-1, 3, -1, -1);
  s.bar = new_menu_window();
  n4defaults(27, 3, -1, -1);

  s.modify_menu = new_menu_window();
  add_pulldown_item("Modify Record", v4_modify, 1);
  n4add_item("Delete Record");
  n4on_select(v4_delete);
  n4add_item("Undelete Record");
  n4on_select(v4_undelete);

  s.add_menu = new_menu_window();
  add_pulldown_item("Add Blank", v4_add, 1);
  add_pulldown_item("Add Copy", v4_add, 0);
  // Both items begin with A, so this one answers to C, found at offset 4 of "Add Copy".
  n4hot_key('C', 1, 4);

  s.position_menu = new_menu_window();
  n4add_item("Record");
  n4on_select(v4_record_command);
  n4add_item("Top");
  n4on_select(v4_top);
  n4add_item("Bottom");
  n4on_select(v4_bottom);

  if (s.index_menu >= 0) {
    s.find_menu = new_menu_window();
    n4add_item("Find");
    n4on_select(v4_find);
    n4add_item("Select Record Ordering Index");
    n4on_select(n4submenu);
    // The link is the address of the handle, not its value, so the V4Screen object must stay where
    // it is while the menus exist.
    n4item_link(&s.index_menu);
  }

  // Items go to the current window, which by now is the last pull-down made.
  w4make_current(s.bar);
  add_plain_item("Help", v4_help);
  add_plain_item("Modify", n4submenu);
  n4item_link(&s.modify_menu);
  add_plain_item("Add", n4submenu);
  n4item_link(&s.add_menu);
  add_plain_item("Position", n4submenu);
  n4item_link(&s.position_menu);
  if (s.find_menu >= 0) {
    add_plain_item("Find", n4submenu);
    n4item_link(&s.find_menu);
  }
  if (v4_can_switch()) add_plain_item(s.switch_label.data(), v4_switch);
  add_plain_item("Exit", nullptr);
  n4item_value(-1);

  n4pulldown(s.bar);
  w4make_current(s.bar);
  w4keep_image();
}

// Leaves the bar to the caller. Each handle is set back to -1, so a second call finds nothing to
// dispose of.
void v4_dispose_menus() {
  V4Screen& s = v4_screen();
  for (int* w : {&s.index_menu, &s.modify_menu, &s.add_menu, &s.position_menu, &s.find_menu}) {
    if (w4is_window(*w)) w4dispose(*w);
    *w = -1;
  }
  n4defaults(saved_defaults.exit1, saved_defaults.exit2, saved_defaults.low, saved_defaults.high);
}

// The bar stays up. The index menu is listed before the Find pull-down that it opens from.
void v4_close_menus() {
  const V4Screen& s = v4_screen();
  for (int w : {s.index_menu, s.find_menu, s.modify_menu, s.add_menu, s.position_menu}) {
    if (window_is_live(w) && window_at(w).shown) {
      w4take_down(w);
      n4redraw(w);
    }
  }
}

// Takes its key from the close flag first, then the pending key, then the keyboard. After
// v4_index_choice sets both, one call returns Esc to end the index menu and the next picks up -2
// and redisplays. Returns 0 once a command letter or page key has been dealt with here, otherwise
// a key for the menu.
int v4_key_hook() {
  V4Screen& s = v4_screen();
  if (s.close_flag) {
    s.close_flag = false;
    return key::esc;
  }
  int key = 0;
  if (s.has_pending) {
    key = s.pending_key;
    s.has_pending = false;
  } else {
    key = w4read_keystroke();
  }
  if (key >= 1 && key <= 254) key = to_upper(key);
  const int current = w4make_current(-1);
  // Inside a pull-down a plain letter belongs to the menu's own items, so C there is Add Copy's
  // hot key. Alt letters are outside this range and still run the commands below.
  if (is_one_of_our_menus(current) && key >= 'A' && key <= 'Z') return key;

  switch (command_letter(key)) {
    case 'A': v4_add(1); return 0;
    case 'B': v4_bottom(0); return 0;
    case 'C': v4_add(0); return 0;
    case 'D': v4_delete(0); return 0;
    case 'E':
      // E works only from browse and Z only from edit, so pressing the same key again does not
      // switch back.
      if (s.mode == V4Mode::browse && v4_can_switch()) v4_switch(0);
      return 0;
    case 'F': v4_find(0); return 0;
    case 'H': v4_help(0); return 0;
    case 'M': v4_modify(1); return 0;
    case 'R': v4_record_command(0); return 0;
    case 'S':
      if (w4is_window(s.index_menu)) n4run(s.index_menu);
      return 0;
    case 'T': v4_top(0); return 0;
    case 'U': v4_undelete(0); return 0;
    case 'X': return 3;  // exit key 2: ends the menu; from a pull-down the bar too
    case 'Z':
      if (s.mode == V4Mode::edit && v4_can_switch()) v4_switch(0);
      return 0;
    default: break;
  }
  switch (key) {
    // The arrows move between records only while the bar is current. In a pull-down the key just
    // goes back to the menu.
    case key::up:
      if (current == s.bar) v4_up();
      return key;
    case key::down:
      if (current == s.bar) v4_down();
      return key;
    case key::pgup: v4_page_up(); return 0;
    case key::pgdn: v4_page_down(); return 0;
    case kPendingNewOrder: v4_new_order(); return 0;
    default: return key;
  }
}

}  // namespace toolkit
