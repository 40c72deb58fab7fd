// The browse and edit screen's state and the pieces its files share. One
// screen runs at a time; everything lives in v4_screen(). Internal to the
// toolkit.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "toolkit/v4.h"

namespace toolkit {

enum class V4Mode { edit, browse };

struct V4Screen {
  V4Mode mode = V4Mode::edit;
  int data_window = -1;
  // Menu windows; the "Find" pull-down and the index menu only with an index.
  int bar = -1, modify_menu = -1, add_menu = -1, position_menu = -1, find_menu = -1,
      index_menu = -1;
  int rows = 1;           // records shown at once
  int first_row = 0;      // window row of record row 0
  int cursor_column = 0;  // the first field's column
  int row_index = 0;      // the current record's row
  int rows_filled = 0;    // rows that showed a record at the last redisplay
  std::vector<long> row_records;  // their record numbers
  long current = 0;       // current record number; 0: none
  long top_record = 0;    // current record at the start of the last redisplay
  bool has_pending = false;
  int pending_key = 0;    // handed to the key hook: a form's last key, or -2
  bool close_flag = false;
  std::array<char, 7> switch_label{};  // the bar's mode item text, 6 characters
  v4routine field_list = nullptr, edit_form = nullptr;
  std::vector<std::string> index_names;  // texts of the index menu's items
  bool running = false;
};

V4Screen& v4_screen();
v4hook v4_current_row_hook();

// A pending key that redisplays in a new index order.
constexpr int kPendingNewOrder = -2;

// v4_redisplay.cpp
void v4_redisplay();
void v4_show_row(int row);   // the table stands on that row's record
void v4_show_mark();         // the record buffer's deletion mark, on the field row
void v4_place_cursor();
void v4_call_row_hook(int window_row);

// v4_screen.cpp
void v4_enter_mode(V4Mode mode);
bool v4_can_switch();

// v4_bar.cpp
void v4_build_menus();
void v4_dispose_menus();
void v4_close_menus();   // takes down an open pull-down or index menu, marked for redraw
int v4_key_hook();

// v4_commands.cpp: menu actions (the value is the item's)
int v4_modify(int value);
int v4_add(int blank);
int v4_delete(int value);
int v4_undelete(int value);
int v4_top(int value);
int v4_bottom(int value);
int v4_switch(int value);
int v4_index_choice(int item);
void v4_up();
void v4_down();
void v4_page_up();
void v4_page_down();
void v4_new_order();

// v4_boxes.cpp
int v4_record_command(int value);
int v4_find(int value);
int v4_help(int value);

}  // namespace toolkit
