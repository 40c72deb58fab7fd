#include "engine/dbf_read_map.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace engine {
namespace {

constexpr uint64_t kGrowthRoom = uint64_t(16) << 20;  // mapped past the end for appends

uint64_t page_size() {
  static const uint64_t size = [] {
    const long p = ::sysconf(_SC_PAGESIZE);
    return p > 0 ? uint64_t(p) : uint64_t(4096);
  }();
  return size;
}

}  // namespace

DbfReadMap::~DbfReadMap() { unmap(); }

DbfReadMap::DbfReadMap(DbfReadMap&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      refused_(other.refused_),
      retired_(std::exchange(other.retired_, {})) {}

DbfReadMap& DbfReadMap::operator=(DbfReadMap&& other) noexcept {
  if (this != &other) {
    unmap();
    base_ = std::exchange(other.base_, nullptr);
    length_ = std::exchange(other.length_, 0);
    refused_ = other.refused_;
    retired_ = std::exchange(other.retired_, {});
  }
  return *this;
}

void DbfReadMap::unmap() {
  release_retired();
  if (base_) ::munmap(const_cast<uint8_t*>(base_), size_t(length_));
  base_ = nullptr;
  length_ = 0;
}

void DbfReadMap::release_retired() {
  for (const Mapping& m : retired_) ::munmap(const_cast<uint8_t*>(m.base), size_t(m.length));
  retired_.clear();
}

bool DbfReadMap::cover(int fd, uint64_t file_size, uint64_t end) {
  if (refused_ || fd < 0) return false;
  // The mapping in use stays until the next view: one may point into it.
  if (base_) retired_.push_back({base_, length_});
  base_ = nullptr;
  length_ = 0;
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
  base_ = static_cast<const uint8_t*>(p);
  length_ = length;
  return true;
}

}  // namespace engine
