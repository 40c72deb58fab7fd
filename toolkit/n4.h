// Menus: a window whose item chain is not empty. Items are lines of text, one
// highlighted, moved by the cursor keys or hot keys, chosen with Enter, which
// calls the item's action. Adding operations work on the current window and
// its last added item.
//
// REQUIRES: item texts, notes and link variables are kept as pointers and
// must outlive the window (the programs pass literals and statics; a text
// changed in place shows changed at the next redraw).
#pragma once

using n4action = int (*)(int value);
using n4key_source = int (*)();

int n4add_item(const char* text);
int n4on_select(n4action action);
int n4reaction(n4action reaction);
int n4item_note(const char* text);
int n4hot_key(int key, int choose, int mark);
int n4set_inert(int item, int flag);
int n4item_value(int value);          // of the last item
int n4item_link(int* window_variable);// the last item runs the sub-menu held in *window_variable
int n4item_tag(int tag);              // of the last item
int n4tag_of(int item);
int n4start_item(int window, int item);
int n4redraw(int window);             // marks for redraw
int n4calc(int window, int row, int column);
int n4pulldown(int window);
int n4run(int window);
// The sub-menu runner: an action that runs the menu its item links to.
int n4submenu(int value);
// Toolkit-wide: the key hook (nullptr: w4read_keystroke) and the four defaults
// that new windows copy (exit key 1, exit key 2, return range low and high).
n4key_source n4key_hook(n4key_source hook);
void n4defaults(int exit1, int exit2, int return_low, int return_high);
// The item highlighted by the running (or last run) menu of a window.
int n4highlighted(int window);
