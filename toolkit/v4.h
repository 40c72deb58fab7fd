// The browse and edit screen over the selected table: one record on an edit
// form, or one per row on a browse screen, under a menu bar with pull-downs and
// single-key commands.
//
// The two routines build the data window (border, title, labels, entry fields
// bound to the table with g4data_field, g4drop_fields(0)) and return its
// handle; the field-list routine puts its fields on row -1 (each browse row
// moves them). The row hook is called with (data window, window row) whenever
// a record is shown and after a form is read, before the record is saved.
#pragma once

using v4routine = int (*)();
using v4hook = int (*)(int window, int row);

void v4row_hook(v4hook hook);
int v4table_screen(v4routine field_list, v4routine edit_form);
