// One field of a table as the table file describes it, shared by the table
// reader and the expression compiler.
#pragma once

#include <string>

namespace engine {

struct FieldDesc {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // 'C', 'N', 'D', 'L' (others are refused on open)
  int width = 0;     // bytes in the record
  int decimals = 0;
  int offset = 0;    // byte offset in the record, counting the deletion flag at 0
};

}  // namespace engine
