// The record bound of an index opened from a file: no entry of the tree has
// a higher record number. Found once, when an insert first needs it, from
// every block the file and the held-back changes have: blocks outside the
// tree, stale bytes or a damaged block can only make the bound higher, which
// keeps it a bound (a higher one only saves less work).
#include <algorithm>

#include "engine/ndx_impl.h"

namespace engine {
namespace {

constexpr uint32_t kBlocksPerRead = 256;  // 128 KiB

uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

void NdxFile::Impl::find_record_bound() {
  if (record_bound != kNoRecordBound || record_bound_sought || changing) return;
  record_bound_sought = true;
  const size_t e = header.entry_size;
  const size_t most = header.keys_per_block;
  if (e < 8 || most == 0) return;
  uint32_t bound = 0;
  const uint64_t on_file = std::min<uint64_t>(file_blocks, header.block_count);
  std::vector<uint8_t> bytes;
  std::string why;
  for (uint64_t first = 1; first < on_file; first += kBlocksPerRead) {
    const uint64_t n = std::min<uint64_t>(kBlocksPerRead, on_file - first);
    bytes.resize(size_t(n) * kNdxBlockSize);
    if (!file.read(uint32_t(first), bytes, &why)) return;  // the bound stays unknown
    for (uint64_t b = 0; b < n; ++b) {
      const uint8_t* block = bytes.data() + b * kNdxBlockSize;
      const size_t count = std::min<size_t>(get32(block), most);
      for (size_t i = 0; i < count; ++i) bound = std::max(bound, get32(block + 4 + i * e + 4));
    }
  }
  // Changes not yet written are newer than the file's blocks.
  for (const auto& [block, node] : dirty.in_order()) {
    for (const uint32_t r : node->records) bound = std::max(bound, r);
  }
  record_bound = bound;
}

}  // namespace engine
