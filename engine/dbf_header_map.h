// The first page of an open table file mapped into memory, so that the
// record count and the date of last update can be rewritten after every
// append without a system call.
//
// Stores into a shared mapping land in the kernel's page cache at once: they
// are seen by every reader of the file and survive the program being killed,
// exactly as a pwrite would; the file's fsync writes them to the disk.
//
// The caller keeps the file at least as long as the bytes it puts (a table
// file is never shorter than its header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

class DbfHeaderMap {
 public:
  DbfHeaderMap() = default;
  ~DbfHeaderMap();
  DbfHeaderMap(DbfHeaderMap&& other) noexcept;
  DbfHeaderMap& operator=(DbfHeaderMap&& other) noexcept;
  DbfHeaderMap(const DbfHeaderMap&) = delete;
  DbfHeaderMap& operator=(const DbfHeaderMap&) = delete;

  // Maps the first page of the file open for writing on `fd`; false when the
  // system refuses (the caller then writes with pwrite).
  bool map(int fd);
  void unmap();
  bool mapped() const { return base_ != nullptr; }
  // Copies `bytes` to `offset` (within the first page).
  bool put(size_t offset, std::span<const uint8_t> bytes);

 private:
  uint8_t* base_ = nullptr;
  size_t length_ = 0;
};

}  // namespace engine
