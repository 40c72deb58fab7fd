/*
 * Keeps the first page of a file in a writable shared mapping, so that put() patches header bytes
 * by a memory copy, and reports each patch to the write observer as DbfFile's writes do.
 */
#include "engine/dbf_header_map.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "engine/dbf_file.h"

namespace engine {

DbfHeaderMap::~DbfHeaderMap() { unmap(); }

DbfHeaderMap::DbfHeaderMap(DbfHeaderMap&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)), length_(std::exchange(other.length_, 0)) {}

DbfHeaderMap& DbfHeaderMap::operator=(DbfHeaderMap&& other) noexcept {
  if (this != &other) {
    unmap();
    base_ = std::exchange(other.base_, nullptr);
    length_ = std::exchange(other.length_, 0);
  }
  return *this;
}

bool DbfHeaderMap::map(int fd) {
  unmap();
  const long page = ::sysconf(_SC_PAGESIZE);
  const size_t length = page > 0 ? size_t(page) : 4096;
  void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return false;
  base_ = static_cast<uint8_t*>(p);
  length_ = length;
  return true;
}

void DbfHeaderMap::unmap() {
  if (base_) ::munmap(base_, length_);
  base_ = nullptr;
  length_ = 0;
}

bool DbfHeaderMap::put(size_t offset, std::span<const uint8_t> bytes) {
  // False, with nothing copied, when there is no mapping or the bytes would pass its end; the
  // mapping is one page long, whatever the header's length.
  if (!base_ || offset + bytes.size() > length_) return false;
  std::memcpy(base_ + offset, bytes.data(), bytes.size());
  notify_write();
  return true;
}

}  // namespace engine
