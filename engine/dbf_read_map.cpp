#include "engine/dbf_read_map.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace engine {
namespace {

constexpr size_t kChunkShift = 20;                 // touched pages are counted by the MiB
constexpr uint64_t kGrowthRoom = uint64_t(16) << 20;  // mapped past the end for appends
// Long reads (a rebuild or a pack going through the whole file) cost one
// system call per many records anyway, and would only fill the budget.
constexpr size_t kLargestRead = 4096;

size_t page_size() {
  static const size_t size = [] {
    const long p = ::sysconf(_SC_PAGESIZE);
    return p > 0 ? size_t(p) : size_t(4096);
  }();
  return size;
}

}  // namespace

DbfReadMap::~DbfReadMap() { unmap(); }

DbfReadMap::DbfReadMap(DbfReadMap&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      refused_(other.refused_),
      budget_(other.budget_),
      touched_(std::move(other.touched_)),
      touched_count_(std::exchange(other.touched_count_, 0)) {}

DbfReadMap& DbfReadMap::operator=(DbfReadMap&& other) noexcept {
  if (this != &other) {
    unmap();
    base_ = std::exchange(other.base_, nullptr);
    length_ = std::exchange(other.length_, 0);
    refused_ = other.refused_;
    budget_ = other.budget_;
    touched_ = std::move(other.touched_);
    touched_count_ = std::exchange(other.touched_count_, 0);
  }
  return *this;
}

void DbfReadMap::unmap() {
  if (base_) ::munmap(const_cast<uint8_t*>(base_), length_);
  base_ = nullptr;
  length_ = 0;
  touched_.clear();
  touched_count_ = 0;
}

bool DbfReadMap::cover(int fd, uint64_t file_size, uint64_t end) {
  if (base_ && end <= length_) return true;
  if (refused_ || fd < 0) return false;
  unmap();
  // Room for the file to grow by half again (at least kGrowthRoom) before
  // the next remapping.
  const uint64_t wanted = std::max(end, file_size) + std::max(kGrowthRoom, file_size / 2);
  const uint64_t page = page_size();
  const uint64_t length = (wanted + page - 1) / page * page;
  if (length > SIZE_MAX) return false;
  void* p = ::mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    refused_ = true;
    return false;
  }
  ::madvise(p, size_t(length), MADV_RANDOM);
  base_ = static_cast<const uint8_t*>(p);
  length_ = size_t(length);
  touched_.assign((length_ >> kChunkShift) + 1, false);
  return true;
}

bool DbfReadMap::within_budget(uint64_t offset, size_t size) {
  const size_t first = size_t(offset >> kChunkShift);
  const size_t last = size_t((offset + size - 1) >> kChunkShift);
  size_t fresh = 0;
  for (size_t c = first; c <= last && c < touched_.size(); ++c) fresh += touched_[c] ? 0 : 1;
  if (fresh == 0) return true;
  if ((touched_count_ + fresh) << kChunkShift > budget_) return false;
  for (size_t c = first; c <= last && c < touched_.size(); ++c) touched_[c] = true;
  touched_count_ += fresh;
  return true;
}

bool DbfReadMap::read(int fd, uint64_t file_size, uint64_t offset, std::span<uint8_t> out) {
  if (out.empty()) return true;
  const uint64_t end = offset + out.size();
  if (end < offset || end > file_size) return false;
  if (out.size() > kLargestRead || !cover(fd, file_size, end) || !within_budget(offset, out.size())) return false;
  std::memcpy(out.data(), base_ + offset, out.size());
  return true;
}

}  // namespace engine
