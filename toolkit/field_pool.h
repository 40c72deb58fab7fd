// The entry-field pool: plain field records addressed by 16-bit handles
// (-1 = none), 20 at first and growing by 10. A window's fields are chained
// by next/previous in the order of adding; the window record keeps the first
// and last handle. Internal to the toolkit.
//
// Callers check a handle with field_is_live before field_at, and never keep
// the reference across field_take (the pool may grow and move).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace toolkit {

// What a field edits and how it is kept. The letters are the kinds' own codes.
enum class FieldKind : char {
  text = 'C',     // characters
  date = 'D',     // 8 characters CCYYMMDD, all blanks = no date
  number = 'N',   // a number held as right-aligned text (table fields)
  yesno = 'L',    // 1 or 0 in an int
  real = 'd',     // double
  integer = 'i',  // int (16-bit range on the original machine)
  long_int = 'l', // long
};

// A field of a table's record buffer, by its engine field handle.
struct TableField {
  int handle = -1;
};

// The data a field edits: a program variable or a table field.
using FieldData = std::variant<std::monostate, std::string*, int*, long*, double*, TableField>;

struct FieldRecord {
  int16_t next = -1, previous = -1;
  int16_t row = 0, column = 0;
  int16_t display_width = 0;
  int16_t window = -1;
  bool has_picture = false;
  std::string picture;
  int16_t decimals = -1;       // -1 until set up
  bool upper = false;          // typed letters upper-cased
  FieldKind kind = FieldKind::text;
  FieldData data;
  int16_t data_length = 0;
  int attribute = 0;
  bool has_help = false;
  std::string help;
  bool live = false;           // false: a free record
};

constexpr int kFieldPoolFirst = 20;
constexpr int kFieldPoolGrowth = 10;

// Takes a free record, appends it to `window`'s chain and returns its handle;
// -1 when the window is unknown or the pool is full.
int field_take(int window);
// True when the last field_take failed, or when an add was refused since
// (field_note_refused): the operations on "the last added field" then do
// nothing.
bool field_last_take_failed();
void field_note_refused();
bool field_is_live(int field);
// REQUIRES: field_is_live(field).
FieldRecord& field_at(int field);
// Frees every field of `window` and empties its chain.
void field_release_window(int window);
// Empties the pool (tests, program start).
void field_pool_reset();
// Records in the pool, free ones included (tests of the growth rule).
int field_pool_capacity();

}  // namespace toolkit
