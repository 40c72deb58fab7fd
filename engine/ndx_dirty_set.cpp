/*
 * Stores changed nodes and copies them out sorted, so that write_back() can join neighbouring
 * blocks into runs.
 */
#include "engine/ndx_dirty_set.h"

#include <algorithm>
#include <vector>

namespace engine {

void NdxDirtySet::put(uint32_t block, NdxNodeRef node) {
  if (!node) return erase(block);
  // kNoBlock marks an empty slot, so a node stored under it would be skipped by in_order().
  if (block == NdxBlockTable::kNoBlock) return;
  table_.insert(block).node = std::move(node);
}

std::vector<std::pair<uint32_t, NdxNodeRef>> NdxDirtySet::in_order() const {
  std::vector<std::pair<uint32_t, NdxNodeRef>> out;
  out.reserve(table_.size());
  for (size_t at = 0; at < table_.slot_count(); ++at) {
    const NdxBlockTable::Slot& s = table_.slot(at);
    if (s.block != NdxBlockTable::kNoBlock) out.emplace_back(s.block, s.node);
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

}  // namespace engine
