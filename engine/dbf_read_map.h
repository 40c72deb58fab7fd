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
// The mapped pages are the page cache's own, shared with every reader of the
// file: they add nothing to the memory the program allocates, however large
// the table, and the system takes them back when it needs the room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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
  // Asks the processor to fetch the bytes at `offset` into its cache ahead
  // of a read; nothing when they lie outside what is mapped of the file.
  // Never faults: a prefetch of a page not yet mapped is simply dropped.
  void prefetch(uint64_t file_size, uint64_t offset, size_t count) const {
    const uint64_t end = offset + count;
    if (count == 0 || end < offset || end > file_size || end > length_) return;
    for (uint64_t at = offset & ~uint64_t(63); at < end; at += 64) fetch_line(base_ + at);
  }
  void unmap();

 private:
  // GCC drops a __builtin_prefetch that stands under a condition, as code
  // without effect; the instruction itself stays.
  static void fetch_line(const uint8_t* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*p));
#else
    __builtin_prefetch(p);
#endif
  }
  bool cover(int fd, uint64_t file_size, uint64_t end);

  const uint8_t* base_ = nullptr;
  uint64_t length_ = 0;
  bool refused_ = false;  // the system would not map the file: stop asking
};

}  // namespace engine
