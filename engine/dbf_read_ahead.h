// Reading a table file ahead when its records are read one after another
// from start to end (a walk in record order) and the read mapping does not
// serve them (dbf_read_map.h): one system call brings the next many records.
//
// Only for a file whose lock this program holds, so that nothing but the
// program's own writes changes it; every such write must call forget().
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class DbfReadAhead {
 public:
  static constexpr size_t kAhead = size_t(32) << 10;

  // Copies `out.size()` bytes at `offset` of the file open on `fd`, whose
  // length is `file_size`, from what was read ahead, reading ahead again
  // when this read follows straight on from the last one. False when it
  // serves nothing: the caller reads the bytes itself.
  bool read(int fd, uint64_t file_size, uint64_t offset, std::span<uint8_t> out);
  void forget();

 private:
  std::vector<uint8_t> bytes_;
  uint64_t start_ = 0;      // file offset of bytes_[0]
  uint64_t last_end_ = UINT64_MAX;  // where the last read ended (none yet)
};

}  // namespace engine
