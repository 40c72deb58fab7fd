// Appending to a table file through a writable shared mapping of its tail,
// instead of one system call per record.
//
// A store into a shared mapping of the file lands in the kernel's page cache
// at once, exactly as a pwrite would: every reader of the file sees it and it
// survives the program being killed (not a power cut: the file's fsync is
// for that).
//
// The file is grown ahead of the data by whole windows (kWindow bytes), with
// its blocks allocated then (fallocate), so that a store into the mapping can
// never meet a full disk: a page fault that found no room would end the
// program with SIGBUS. Where the blocks cannot be had the write is refused and
// the caller writes the ordinary way. Between the end of the data and the end
// of the window the file holds zeros until the caller cuts it back.
//
// The caller must hold the file's lock (no other program may cut it short
// under the mapping) and must tell every truncation of its own (forget_beyond).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

class DbfAppendMap {
 public:
  static constexpr size_t kWindow = size_t(1) << 20;

  DbfAppendMap() = default;
  ~DbfAppendMap();
  DbfAppendMap(DbfAppendMap&& other) noexcept;
  DbfAppendMap& operator=(DbfAppendMap&& other) noexcept;
  DbfAppendMap(const DbfAppendMap&) = delete;
  DbfAppendMap& operator=(const DbfAppendMap&) = delete;

  // Copies `bytes` to `offset` of the file open for writing on `fd`, whose
  // length is *file_size; grows the file (and *file_size) when the bytes pass
  // its end. False when the system refuses the space or the mapping: nothing
  // was written, and the caller writes the bytes another way.
  bool write(int fd, uint64_t* file_size, uint64_t offset, std::span<const uint8_t> bytes);
  // The file is about to be cut to `size`: a window reaching past it goes.
  void forget_beyond(uint64_t size);
  void unmap();

 private:
  bool move_to(int fd, uint64_t* file_size, uint64_t offset, size_t size);

  uint8_t* base_ = nullptr;
  uint64_t start_ = 0;  // file offset of base_
  size_t length_ = 0;
  bool refused_ = false;  // the system would not: stop asking
};

}  // namespace engine
