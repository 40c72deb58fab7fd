// The data engine's public operations: dBASE III PLUS tables (.DBF) with
// single-key .NDX indexes in the current directory.
//
// One table is selected at a time. Each open table has one record buffer and
// at most one controlling index, which orders moves and finds. Every open index
// of a table is kept current by every append and every changed record.
//
// Handles are small integers: table handles and index handles index the
// engine's pools; a field handle also names its table (see f4ref), so it reads
// its own table's record buffer whichever table is selected.
//
// Results are negative on error. Errors are reported once, through the error
// hook (engine/e4error.h), before the call returns; callers may go on without
// testing. Strings returned by the engine live in buffers that the next call of
// the same kind reuses: copy what you keep.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/stored_number.h"

// ---- results -------------------------------------------------------------
constexpr int r4success = 0;
constexpr int r4bof = 1;     // a backward move stopped at the first record
constexpr int r4after = 2;   // find: no exact key; positioned at the next higher key
constexpr int r4eof = 3;     // past the last record (or empty table)
constexpr int r4retry = -3;  // a write was refused; the caller may correct and retry
constexpr int r4error = -1;

// ---- the engine as a whole ------------------------------------------------
int d4engine_start();
int d4engine_start_sized(int tables, int index_files, int index_blocks,
                         long expression_bytes, long buffer_bytes);
// Writes every changed record, flushes headers and indexes, releases locks,
// closes every table and index. Safe to call more than once.
int d4close_every();
// Writes everything the engine holds back: the changed blocks of every open
// index; and cuts each table file back to its records where appends had
// grown it ahead. Then syncs each file written since its last sync, a table
// before its indexes, so that what was confirmed survives a power cut.
// Cheap when nothing waits (the screens call it whenever the program
// waits for a key). The record buffer is not written: a change there is
// written by the next move or d4write_record, as always.
//
// The rule: a table is written through (a record is in the file when the
// call that wrote it returns); index blocks are written back at this call,
// at close, d4close_every, before a pack or rebuild, on the fatal-error
// clean-up, and whenever many have gathered. After a crash an index may
// therefore be out of date (books check finds it, books reindex repairs it);
// the table never is.
int d4flush_all();

// ---- tables --------------------------------------------------------------
// Opens NAME.DBF (name without extension, case-insensitive on disk lookup),
// or reselects it when already open; selects it; returns its handle.
// d4open_table takes a whole-file lock: a second process opening the same
// table gets the lock error. d4open_table_unlocked takes none.
int d4open_table(const char* name);
int d4open_table_unlocked(const char* name);
// Selects table `handle` (-1 only asks); returns the previously selected one.
int d4pick_table(int handle);
// Closes the selected table (writing a changed record first).
int d4close_table();

// ---- index files ---------------------------------------------------------
// Opens NAME.NDX for the selected table and makes it controlling; if it is
// already open only returns its handle (without changing the controlling one).
int i4attach(const char* name);
int i4find_open(const char* name);           // handle, or -1 when not open
int i4make_current(int index);               // -1: record order; returns previous
int i4current();                             // controlling index of the selected table, -1 none
std::vector<int> i4open_list();              // open indexes of the selected table, in opening order
const char* i4name(int index);               // "PLX33.NDX" (upper case, with extension)
char i4key_type(int index);                  // 'C' character, 'N' numeric, 'D' date
const char* i4expression(int index);         // the key expression stored in the file
// Rebuilds index `index` of the selected table from its stored expression;
// -1 rebuilds every open index of the selected table.
int i4rebuild(int index);

// ---- moving and reading records -----------------------------------------
// Every move first writes a changed record (a blanked buffer is never written
// by a move). A move that meets a damaged index reports it and leaves the
// table past its end, so that loops over the table end.
int d4first_record();            // 0, or r4eof if empty
int d4last_record();             // 0, or r4eof if empty
int d4step(long n);              // 0; r4bof if a backward move stops at the first; r4eof past the last
bool d4at_end();
bool d4at_start();
int d4goto_record(long n);       // reads record n (1-based) into the buffer; 0 or error
long d4record_number();          // current record number; count + 1 when past the end
long d4record_count();
// Searches the controlling index (else the first open one): 0 on an exact key,
// r4after positioned at the next higher key, r4eof past the last key.
int d4find_number(double key);
// Searches with text: character indexes compare the blank-padded text, date
// indexes take the text as CCYYMMDD, numeric indexes convert it to a number.
int d4find_text(const char* key);

// ---- changing records ----------------------------------------------------
int d4blank_record();            // blanks the record buffer (not written)
int d4add_record();              // appends the buffer as a new record, updates every open index
int d4write_record();            // writes the buffer over the current record, updates changed keys
// Drops any change in the buffer and reads the current record again (a move
// would write the change first). r4eof past the end (the buffer is blanked).
int d4reread_record();
int d4set_deleted(bool deleted); // sets or clears the deletion mark in the buffer
bool d4is_deleted();

// ---- packing -------------------------------------------------------------
using d4filter_fn = bool (*)();  // true: keep the current record
int d4squeeze();                 // packs the selected table in place, rebuilds its indexes
int d4add_filter(d4filter_fn keep);
int d4drop_filters();
int d4squeeze_copy();            // packs through NAME.BAK: copy kept records out and back

// ---- fields --------------------------------------------------------------
int f4ref(const char* name);     // field of the selected table; -1 (and error) if unknown
int f4table_of(int field);
const char* f4name(int field);
char f4type(int field);          // 'C', 'N', 'D', 'L'
int f4size(int field);           // width
int f4decimals(int field);
const char* f4as_text(int field);   // the stored characters, NUL-terminated (buffer reused)
// The same characters where they stand in the record buffer, without a
// copy (cut at a NUL, as f4as_text's text ends there): valid until the
// record buffer next changes (a move, a put, a blank).
std::string_view f4as_view(int field);
long f4as_int(int field);
double f4as_double(int field);      // numeric value; dates give their day number
// Writes into the record buffer. f4put_text cuts or blank-pads to the width.
// A number too large for its field is refused: the error names the field, the
// buffer keeps its old value, and the next d4write_record/d4add_record of that
// table returns r4retry without writing.
int f4put_text(int field, const char* text);
int f4put_int(int field, long value);
int f4put_double(int field, double value);

// ---- expressions and dates -----------------------------------------------
// Evaluates a dBASE expression against the selected table's record buffer;
// "date()" gives CCYYMMDD and "time()" HH:MM:SS. nullptr after an error.
const char* e4result_text(const char* expression);
// Formats a CCYYMMDD date by picture: C, Y, M, D take the date's digits;
// three or more M give the month name ("DD/MM/YY", "DD MMM YY").
const char* c4date_picture(const char* ccyymmdd, const char* picture);

// ---- creating books (used by the books tool, never by the programs) -------
struct d4field_def {
  std::string name;   // up to 10 characters, upper case
  char type;          // 'C', 'N', 'D', 'L'
  int width;
  int decimals;
};
// Creates NAME.DBF with no records; refuses to overwrite an existing file.
int d4create_table(const char* name, const std::vector<d4field_def>& fields);
// Creates NAME.NDX for the selected table from `expression`, filled from the
// table's records, and opens it (as i4attach does).
int i4create(const char* name, const char* expression, bool unique = false);
// Makes NAME.NDX afresh from `expression` as i4create does, replacing
// whatever file stands under the name (one that cannot be opened, or one
// keyed otherwise); the index must not be open. The old file stays whole
// until the new one, complete, takes its name.
int i4remake(const char* name, const char* expression);

// ---- reading every record in file order (table_scan.cpp) ------------------
// A pass over a table's records straight from the file, for sums over whole
// tables: no record buffer, no current record, no index. Deleted records
// are given too (their mark is the first byte, '*'), as an index walk
// gives them.
//
// A run of consecutive records as they stand in the file: `count` records
// of `length` bytes from `bytes`, the first numbered `first`. Valid only
// during the call that is given it.
struct d4scan_block {
  const unsigned char* bytes = nullptr;
  long first = 0;
  long count = 0;
  size_t length = 0;
  const unsigned char* record(long i) const { return bytes + size_t(i) * length; }
  static bool is_deleted(const unsigned char* record) { return record[0] == '*'; }
};
// Where a field stands in its table's records, and its kind.
struct d4scan_field {
  size_t offset = 0;
  int width = 0;
  int decimals = 0;
  char type = '\0';  // '\0': no such field (its values read 0)
  // At most 8 wide, room for a digit before the point, and the record has 8
  // bytes ending with it: its number is read as one word laid out so.
  bool word = false;
  engine::stored_number::WordLayout layout;
};
d4scan_field d4scan_field_of(int field);
// How many parts d4scan splits `records` into on this machine: one for a
// small table, a few (each read by a thread of its own) for a large one.
int d4scan_parts(long records);
// Reads every record of table `table` in record order, split into `parts`
// runs of consecutive records (the first run has the lowest numbers), read
// at the same time, each by a thread of its own: `take(part, block)` is
// given each run's blocks in order, from the thread of that part, and must
// touch nothing but what belongs to its part. A changed record buffer is
// written first (as a move would). The table's position is left as it was.
// 0, or r4error (reported) when the file cannot be read.
int d4scan(int table, int parts,
           const std::function<void(int part, const d4scan_block& block)>& take);
// The same for the `count` records from record `first` (1-based) only; an
// error (reported) when they run past the last record.
int d4scan_range(int table, long first, long count, int parts,
                 const std::function<void(int part, const d4scan_block& block)>& take);
// A field's value in a record of a block, exactly as f4as_double and
// f4as_int read it from the record buffer (inline: engine/table_scan.h).
inline double d4scan_double(const d4scan_field& field, const unsigned char* record);
inline long d4scan_int(const d4scan_field& field, const unsigned char* record);
// The value of a numeric field as a whole number of 10^-`scale` units, for
// sums without rounding: true when the stored text is a plain number
// (blanks, a minus, at most 15 digits with at most the field's decimals and
// `scale` after the point; all blanks is 0), whose value is then exactly
// units / 10^scale. False for any other text: d4scan_double reads it.
inline bool d4scan_units(const d4scan_field& field, const unsigned char* record, int scale,
                         long long* units);

// ---- several fields at once ----------------------------------------------
// The values of `fields` in their tables' current records, each exactly as
// f4as_double or f4as_view gives it, read in one call: for walks that read
// the same few fields of every record. Fills the first min(fields.size(),
// out.size()) of `values` or `views`; views are valid as f4as_view's are.
void f4as_doubles(std::span<const int> fields, std::span<double> values);
void f4as_views(std::span<const int> fields, std::span<std::string_view> views);

#include "engine/table_scan.h"

// ---- record numbers in index order (index_numbers.cpp) --------------------
// A walk through an index that hands out the record numbers d4step(1) would
// stand on in turn, in batches, without reading a record or moving the
// table: for listings that read the records themselves (d4scan_numbers).
// The walk's state between batches is the last entry given.
struct i4number_walk {
  int index = -1;
  bool from_key = false;      // starts at the first key >= `start`, else at the first entry
  double start = 0;
  std::vector<uint8_t> key;   // the last entry given's key
  uint32_t record = 0;        // its record; 0 before the first batch
  bool ended = false;
  // Where the walk stands among the index file's blocks, read straight
  // from the file (block and entry, from the root down to the last entry
  // given's leaf): empty before the first batch, or once the walk goes by
  // the index's own cursor.
  std::vector<std::pair<uint32_t, int>> path;
  bool by_cursor = false;
};
// A walk of `index` from its first entry, or (a numeric index) from the
// first entry whose key is >= `key`, as d4find_number stands.
i4number_walk i4walk_first(int index);
i4number_walk i4walk_from_number(int index, double key);
// The next numbers of the walk, up to out.size(): how many were given (0 at
// the end), or r4error. A changed record buffer of the index's table is
// written first (as a move would). An index that is damaged or gives a
// number past the table's last record is reported there, as a walk meets
// it, and the walk ends after the numbers before it.
long i4walk_numbers(i4number_walk* walk, std::span<uint32_t> out);
// Reads records `numbers` of table `table` (each within the table) straight
// from the file, split into `parts` runs read at the same time, each by a
// thread of its own: `take(part, i, block)` for numbers[i] (a block of that
// one record), in order within a part, from that part's thread. 0, or
// r4error (reported).
int d4scan_numbers(int table, std::span<const uint32_t> numbers, int parts,
                   const std::function<void(int part, size_t i, const d4scan_block& block)>& take);
// The records of table `table` where they stand in its file's read mapping,
// for threads that read them by number while this one goes on: record n
// (1 to count) at bytes + (n - 1) * length. Valid while the table is
// neither changed nor grown; `bytes` null when its reads are not mapped
// (d4scan_numbers reads them then), or the table is not open (reported).
struct d4records_view {
  const unsigned char* bytes = nullptr;
  size_t length = 0;
  long count = 0;
};
d4records_view d4view_records(int table);
