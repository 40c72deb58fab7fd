// The floor under every walk: the same records' four amounts parsed from a
// copy of the table in memory, with the least work that reads them (no
// engine, no record buffer, no system call), in file order and in the order
// of an index. A walk's time is shown as a multiple of its floor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace suite {

struct FloorTable {
  std::vector<uint8_t> bytes;      // the whole PLAXON3.DBF
  size_t header_length = 0, record_length = 0, count = 0;
  size_t amounts[4] = {};          // offsets in a record of NETRECD VATRECD NETPAID VATPAID
  size_t amount_width = 0;
  std::vector<uint32_t> by_index;  // record numbers in the order of the index
};

// Loads the table of the books in `books` and the order of `index` (read
// through the engine, untimed). False when the table cannot be read.
bool load_floor(const std::string& books, const char* index, FloorTable* table);

// The balance of every record (received less paid) in file order, or in the
// index's order.
double floor_in_file_order(const FloorTable& table);
double floor_in_index_order(const FloorTable& table);

}  // namespace suite
