// The record bound of an index opened from a file: no entry of the tree has
// a higher record number. Found once, when an insert first needs it, from
// every block the file and the held-back changes have: blocks outside the
// tree, stale bytes or a damaged block can only make the bound higher, which
// keeps it a bound (a higher one only saves less work). A large file is
// read in parts, a thread each (ndx_workers.h).
#include <algorithm>

#include "engine/ndx_impl.h"
#include "engine/ndx_workers.h"

namespace engine {
namespace {

constexpr uint32_t kBlocksPerRead = 256;  // 128 KiB
constexpr size_t kLeastBlocksPart = 8192;  // 4 MiB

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
  const uint64_t on_file = std::min<uint64_t>(file_blocks, header.block_count);
  const size_t blocks = on_file > 1 ? size_t(on_file - 1) : 0;  // 1 .. on_file - 1
  std::vector<uint32_t> part_bound(ndx_worker_parts(blocks, kLeastBlocksPart), 0);
  std::vector<char> part_failed(part_bound.size(), 0);
  ndx_run_parts(part_bound.size(), blocks, [&](size_t part, size_t begin, size_t end) {
    std::vector<uint8_t> bytes;
    std::string why;
    uint32_t& bound = part_bound[part];
    for (size_t first = begin; first < end; first += kBlocksPerRead) {
      const size_t n = std::min<size_t>(kBlocksPerRead, end - first);
      bytes.resize(n * kNdxBlockSize);
      if (!file.read(uint32_t(1 + first), bytes, &why)) {
        part_failed[part] = 1;
        return;
      }
      for (size_t b = 0; b < n; ++b) {
        const uint8_t* block = bytes.data() + b * kNdxBlockSize;
        const size_t count = std::min<size_t>(get32(block), most);
        for (size_t i = 0; i < count; ++i) bound = std::max(bound, get32(block + 4 + i * e + 4));
      }
    }
  });
  // A read that failed leaves the bound unknown.
  if (std::find(part_failed.begin(), part_failed.end(), 1) != part_failed.end()) return;
  uint32_t bound = *std::max_element(part_bound.begin(), part_bound.end());
  // Changes not yet written are newer than the file's blocks.
  for (const auto& [block, node] : dirty.in_order()) {
    for (const uint32_t r : node->records) bound = std::max(bound, r);
  }
  record_bound = bound;
}

}  // namespace engine
