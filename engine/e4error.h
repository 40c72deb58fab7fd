// Numbered engine errors and the hook that shows them.
//
// Every error the engine raises has a number from one table (e4error.cpp) and
// is reported once through the installed hook with the file or field it
// concerns. The screen toolkit installs the full-screen error window; tools
// without a screen keep the default, which writes to standard error. After the
// hook returns, errors 900, 920 and 950 end the program with exit status 1.
#pragma once

enum class E4 : int {
  create = 60,          // "Creating File"
  open = 70,            // "Opening File"
  read = 80,            // "Reading File"
  write = 90,           // "Writing File"
  remove = 95,          // "Removing or Renaming File"
  lock = 100,           // "File in use by another program"
  field_name = 200,     // "Field Name not Found"
  field_overflow = 210, // "Value too large for field"
  data_corrupt = 300,   // "Data File is Damaged"
  record_number = 310,  // "Record Number out of Range"
  index_corrupt = 400,  // "Index File is Damaged"
  index_missing = 410,  // "Index File not Open"
  expression = 420,     // "Bad Key Expression"
  window = 700,         // "Illegal Window Reference Number"
  memory = 900,         // "Out of Memory"          (fatal)
  capacity = 920,       // "Engine Capacity Exceeded" (fatal)
  internal = 950,       // "Internal Engine Error"  (fatal)
};

// Shows one error. `detail` names the file or field (may be empty).
using e4error_hook = void (*)(int number, const char* text, const char* detail);

// Installs a hook (nullptr restores the default); returns the previous one.
e4error_hook e4set_error_hook(e4error_hook hook);
// Reports an error through the hook, then ends the program if it is fatal.
// Returns -number so that callers can `return e4report(...)`.
int e4report(E4 error, const char* detail);
const char* e4text(E4 error);
bool e4is_fatal(int number);
// Called before a fatal exit (the engine closes its files through it).
void e4set_fatal_cleanup(void (*cleanup)());
