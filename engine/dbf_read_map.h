// Reading a table file through a shared read-only mapping of the whole file
// instead of one system call per record.
//
// The mapping is longer than the file (room for it to grow by appends
// without remapping), but only bytes below the length the caller knows the
// file to have are ever read: the caller must hold the file's lock, so that
// no other program can cut the file short under the mapping (a read of a
// page past the end of a file kills the process with SIGBUS), and must tell
// the true length after each of its own writes and truncations. A read past
// the mapped length maps the file afresh, longer.
//
// Bytes may also be read where they stand in the mapping (view()), without
// a copy. Such a pointer stays valid until the next view() or unmap(): a
// read that must map the file afresh keeps the old mapping until then.
//
// The mapped pages are the page cache's own, shared with every reader of the
// file: they add nothing to the memory the program allocates, however large
// the table, and the system takes them back when it needs the room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class DbfReadMap {
 public:
  DbfReadMap() = default;
  ~DbfReadMap();
  DbfReadMap(DbfReadMap&& other) noexcept;
  DbfReadMap& operator=(DbfReadMap&& other) noexcept;
  DbfReadMap(const DbfReadMap&) = delete;
  DbfReadMap& operator=(const DbfReadMap&) = delete;

  // Copies `out.size()` bytes at `offset` of the file open on `fd`, whose
  // length is `file_size`. False when the bytes lie past that length or the
  // system refuses the mapping: the caller then reads them another way.
  bool read(int fd, uint64_t file_size, uint64_t offset, std::span<uint8_t> out) {
    const uint64_t end = offset + out.size();
    if (end < offset || end > file_size) return false;
    if (end > length_ && !cover(fd, file_size, end)) return false;
    if (!out.empty()) __builtin_memcpy(out.data(), base_ + offset, out.size());
    return true;
  }
  // The `size` bytes at `offset` where they stand in the mapping, valid
  // until the next view() or unmap(); nullptr when read() would refuse them.
  const uint8_t* view(int fd, uint64_t file_size, uint64_t offset, size_t size) {
    if (!retired_.empty()) release_retired();
    const uint64_t end = offset + size;
    if (end < offset || end > file_size) return nullptr;
    if (end > length_ && !cover(fd, file_size, end)) return nullptr;
    return base_ + offset;
  }
  // Asks the processor to fetch the bytes at `offset` into its caches, when
  // they are mapped and below `file_size`: a walk that knows its next
  // records fetches them while it works on this one. Reads nothing itself.
  void prefetch(uint64_t file_size, uint64_t offset, size_t size) const {
    const uint64_t end = offset + size;
    if (size == 0 || end < offset || end > file_size || end > length_) return;
    // The first and the last line of the bytes: a record is rarely longer
    // than two.
    fetch(base_ + offset);
    fetch(base_ + end - 1);
  }
  void unmap();

 private:
  bool cover(int fd, uint64_t file_size, uint64_t end);
  void release_retired();
  // The compiler is free to drop __builtin_prefetch where it sees fit (it
  // drops these, behind the bounds checks), so on x86 the instruction is
  // written out.
  static void fetch(const uint8_t* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*p));
#else
    __builtin_prefetch(p);
#endif
  }

  const uint8_t* base_ = nullptr;
  uint64_t length_ = 0;
  bool refused_ = false;  // the system would not map the file: stop asking
  // Mappings replaced by a longer one that a view may still point into.
  struct Mapping {
    const uint8_t* base;
    uint64_t length;
  };
  std::vector<Mapping> retired_;
};

}  // namespace engine
