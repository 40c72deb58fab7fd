/*
 * Loads the raw table file into memory, finds the four amount columns from its header and takes
 * the index order from one walk through the engine. The two sums then run over those bytes alone,
 * adding whole pence in integers and dividing by 100 once at the end. They check no bounds
 * themselves and rely on load_floor having returned true.
 */
#include "bench/suite/floor.h"

#include <fstream>
#include <iterator>

#include "bench/suite/in_folder.h"
#include "engine/d4.h"

namespace suite {
namespace {

// "  -12.50" as pence: blanks, a sign, digits with a point among them.
inline long pence(const uint8_t* p, size_t width) {
  const uint8_t* end = p + width;
  while (p < end && *p == ' ') ++p;
  const bool negative = p < end && *p == '-';
  p += negative;
  // The point is skipped, not interpreted, so amounts need exactly two decimals: "-12.50" gathers
  // 1250 and returns -1250. An all-blank field gives 0.
  long v = 0;
  for (; p < end; ++p)
    if (*p != '.') v = v * 10 + (*p - '0');
  return negative ? -v : v;
}

inline long record_balance(const FloorTable& t, const uint8_t* record) {
  return pence(record + t.amounts[0], t.amount_width) + pence(record + t.amounts[1], t.amount_width) -
         pence(record + t.amounts[2], t.amount_width) - pence(record + t.amounts[3], t.amount_width);
}

}  // namespace

bool load_floor(const std::string& books, const char* index, FloorTable* t) {
  InFolder here(books);
  std::ifstream in("PLAXON3.DBF", std::ios::binary);
  if (!in) return false;
  t->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const auto& b = t->bytes;
  if (b.size() < 32) return false;
  // Header numbers are stored low byte first: 40 42 0F 00 in hex is 1000000 records.
  t->count = size_t(b[4]) | size_t(b[5]) << 8 | size_t(b[6]) << 16 | size_t(b[7]) << 24;
  t->header_length = size_t(b[8]) | size_t(b[9]) << 8;
  t->record_length = size_t(b[10]) | size_t(b[11]) << 8;
  // Refuses a file shorter than its header claims, so that stepping through count records stays
  // inside the buffer.
  if (t->header_length + t->count * t->record_length > b.size()) return false;
  const char* names[] = {"NETRECD", "VATRECD", "NETPAID", "VATPAID"};
  // Byte 0 of a record is its deletion mark, so the first field starts at 1.
  size_t offset = 1;
  int found = 0;
  for (size_t at = 32; at + 32 <= t->header_length && b[at] != 0x0D; at += 32) {
    const std::string name(reinterpret_cast<const char*>(&b[at]));
    for (int i = 0; i < 4; ++i) {
      if (name == names[i]) {
        t->amounts[i] = offset;
        // One width serves all four amounts, so their columns must be equally wide.
        t->amount_width = b[at + 16];
        ++found;
      }
    }
    offset += b[at + 16];
  }
  if (found != 4) return false;
  t->by_index.clear();
  if (d4open_table("PLAXON3") < 0) return false;
  if (i4attach(index) >= 0) {
    for (int r = d4first_record(); r == r4success && !d4at_end(); r = d4step(1))
      t->by_index.push_back(uint32_t(d4record_number()));
  }
  d4close_table();
  // The order must hold as many entries as the table has records, deleted ones included; a shorter
  // walk is refused.
  return t->by_index.size() == t->count;
}

double floor_in_file_order(const FloorTable& t) {
  long sum = 0;
  const uint8_t* record = t.bytes.data() + t.header_length;
  for (size_t n = 0; n < t.count; ++n, record += t.record_length) {
    if (*record != '*') sum += record_balance(t, record);
  }
  return double(sum) / 100;
}

double floor_in_index_order(const FloorTable& t) {
  long sum = 0;
  const uint8_t* records = t.bytes.data() + t.header_length;
  for (const uint32_t n : t.by_index) {
    // Record numbers start at 1, so record 1 lies at offset 0.
    const uint8_t* record = records + size_t(n - 1) * t.record_length;
    if (*record != '*') sum += record_balance(t, record);
  }
  return double(sum) / 100;
}

}  // namespace suite
