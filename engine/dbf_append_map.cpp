#include "engine/dbf_append_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {
namespace {

uint64_t page_size() {
  static const uint64_t size = [] {
    const long p = ::sysconf(_SC_PAGESIZE);
    return p > 0 ? uint64_t(p) : uint64_t(4096);
  }();
  return size;
}

// Puts the pages of the file's new room [from, end) into the page cache by
// writing the zeros they hold anyway, a window at a time, before the
// mapping's faults would make them one page at a time: pages made by one
// long write are kept in long runs, which any later mapping of the table
// (every read of a locked table) maps many at a time instead of one by
// one, a walk through the whole table then running about as fast as one
// through memory. Only room past the old end of the file is written, which
// holds nothing yet. A failure costs only that speed.
void make_pages(int fd, uint64_t from, uint64_t end) {
  // Zeros to write from: a mapping never written, whose pages are all the
  // system's one page of zeros, so that it takes no memory of the program's.
  static void* const zeros =
      ::mmap(nullptr, DbfAppendMap::kWindow, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (zeros == MAP_FAILED) return;
  for (uint64_t at = from; at < end;) {
    const size_t n = size_t(std::min<uint64_t>(end - at, DbfAppendMap::kWindow));
    const ssize_t written = ::pwrite(fd, zeros, n, off_t(at));
    if (written <= 0) return;
    at += uint64_t(written);
  }
}

}  // namespace

DbfAppendMap::~DbfAppendMap() { unmap(); }

DbfAppendMap::DbfAppendMap(DbfAppendMap&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      start_(std::exchange(other.start_, 0)),
      length_(std::exchange(other.length_, 0)),
      refused_(std::exchange(other.refused_, false)) {}

DbfAppendMap& DbfAppendMap::operator=(DbfAppendMap&& other) noexcept {
  if (this != &other) {
    unmap();
    base_ = std::exchange(other.base_, nullptr);
    start_ = std::exchange(other.start_, 0);
    length_ = std::exchange(other.length_, 0);
    refused_ = std::exchange(other.refused_, false);
  }
  return *this;
}

void DbfAppendMap::unmap() {
  if (base_) ::munmap(base_, length_);
  base_ = nullptr;
  start_ = 0;
  length_ = 0;
}

void DbfAppendMap::forget_beyond(uint64_t size) {
  if (base_ && start_ + length_ > size) unmap();
}

// Maps a window from the page holding `offset`, long enough for `size`
// bytes and at least kWindow, with the file's blocks allocated to its end.
bool DbfAppendMap::move_to(int fd, uint64_t* file_size, uint64_t offset, size_t size) {
  // The window left behind is full of records: its pages start on their way
  // to the disk now, in the background, so that the sync at close has
  // little left to wait for.
  if (base_) ::sync_file_range(fd, off_t(start_), off_t(length_), SYNC_FILE_RANGE_WRITE);
  unmap();
  const uint64_t page = page_size();
  const uint64_t start = offset / page * page;
  uint64_t length = (offset - start + size + page - 1) / page * page;
  if (length < kWindow) length = kWindow;
  const uint64_t end = start + length;
  // Blocks allocated now, not at the page fault: a full disk is a refusal
  // here, where the caller can still report it.
  if (::fallocate(fd, 0, off_t(start), off_t(length)) != 0) {
    if (errno == EOPNOTSUPP || errno == ENOSYS) refused_ = true;  // this file system never will
    return false;
  }
  const uint64_t grown_from = *file_size;
  if (end > *file_size) *file_size = end;
  make_pages(fd, (grown_from + page - 1) / page * page, end);
  void* p = ::mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(start));
  if (p == MAP_FAILED) {
    refused_ = true;
    return false;
  }
  // The whole window made writable at once, rather than a page fault at a
  // time as records reach each page (kernels before 5.14 say no: harmless).
#ifdef MADV_POPULATE_WRITE
  ::madvise(p, size_t(length), MADV_POPULATE_WRITE);
#endif
  base_ = static_cast<uint8_t*>(p);
  start_ = start;
  length_ = size_t(length);
  return true;
}

bool DbfAppendMap::write(int fd, uint64_t* file_size, uint64_t offset, std::span<const uint8_t> bytes) {
  if (refused_) return false;
  if (!base_ || offset < start_ || offset + bytes.size() > start_ + length_) {
    if (!move_to(fd, file_size, offset, bytes.size())) return false;
  }
  std::memcpy(base_ + (offset - start_), bytes.data(), bytes.size());
  return true;
}

}  // namespace engine
