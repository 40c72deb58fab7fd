// Reading a table file through a shared read-only mapping instead of one
// system call per record.
//
// The mapping is longer than the file (room for it to grow by appends
// without remapping), but only bytes below the length the caller knows the
// file to have are ever read: the caller must hold the file's lock, so that
// no other program can cut the file short under the mapping (a read of a
// page past the end of a file kills the process with SIGBUS), and must tell
// the true length after each of its own writes and truncations.
//
// Pages of the mapping count towards the resident memory of the program once
// touched, so the mapping serves reads from at most `budget` bytes of the
// file (counted by the MiB, first come first served); reads elsewhere, and
// long reads, are left to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class DbfReadMap {
 public:
  static constexpr size_t kDefaultBudget = size_t(40) << 20;

  DbfReadMap() = default;
  explicit DbfReadMap(size_t budget) : budget_(budget) {}
  ~DbfReadMap();
  DbfReadMap(DbfReadMap&& other) noexcept;
  DbfReadMap& operator=(DbfReadMap&& other) noexcept;
  DbfReadMap(const DbfReadMap&) = delete;
  DbfReadMap& operator=(const DbfReadMap&) = delete;

  // Copies `out.size()` bytes at `offset` of the file open on `fd`, whose
  // length is `file_size`. False when the bytes lie past that length or the
  // system refuses the mapping: the caller then reads them another way.
  bool read(int fd, uint64_t file_size, uint64_t offset, std::span<uint8_t> out);
  void unmap();

 private:
  bool cover(int fd, uint64_t file_size, uint64_t end);
  // Counts the chunks a read touches; false when they would pass the budget.
  bool within_budget(uint64_t offset, size_t size);

  const uint8_t* base_ = nullptr;
  size_t length_ = 0;
  bool refused_ = false;  // the system would not map the file: stop asking
  size_t budget_ = kDefaultBudget;
  std::vector<bool> touched_;  // by chunk of kChunk bytes
  size_t touched_count_ = 0;
};

}  // namespace engine
