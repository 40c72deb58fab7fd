// Entry fields and form reading. A field edits a program variable (text,
// date, integer, long, double, yes/no) or a field of a table's record buffer;
// a picture limits what may be typed at each position; a help line shows on
// row 24 while the field is edited. Adding operations work on the current
// window; g4template, g4help_line and g4sizes on its last added field.
//
// Program variables must outlive the window's fields.
#pragma once

#include <string>

int g4text_field(int row, int column, std::string* text);
int g4date_field(int row, int column, std::string* ccyymmdd);
int g4int_field(int row, int column, int* value);
int g4long_field(int row, int column, long* value);
int g4double_field(int row, int column, double* value);
int g4yesno_field(int row, int column, int* value);
int g4data_field(int row, int column, int table_field);
int g4show_data(int row, int column, int table_field);
int g4template(const char* picture);
int g4help_line(const char* text);
int g4sizes(int data_length, int display_width);
int g4drop_fields(int release);
int g4run_form();

// ---- used by the browse and edit screen ----------------------------------
int g4first_field(int window);              // handle or -1
int g4field_row(int field);
int g4field_column(int field);
int g4next_field(int field);                // -1 at the end
void g4move_field(int field, int row);      // places it on another row
void g4field_attribute(int field, int attribute);
void g4show_all(int window);                // shows every field's value
bool g4insert_mode();
// Frees every field and turns insert mode off (tests, and program start;
// w4reset_all may call it).
void g4reset_fields();

// ---- used by the windows ----------------------------------------------------
// Frees every entry field of `window` and empties its chain; w4dispose and
// w4reset_all call it.
void g4release_window_fields(int window);
