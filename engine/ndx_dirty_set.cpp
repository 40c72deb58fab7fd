#include "engine/ndx_dirty_set.h"

#include <algorithm>

namespace engine {

void NdxDirtySet::put(uint32_t block, NdxNodeRef node) {
  if (!node) return erase(block);
  if (block >= nodes_.size()) nodes_.resize(size_t(block) + 1);
  if (!nodes_[block]) {
    ++count_;
    listed_.push_back(block);
  }
  nodes_[block] = std::move(node);
}

void NdxDirtySet::erase(uint32_t block) {
  if (block >= nodes_.size() || !nodes_[block]) return;
  nodes_[block].reset();
  --count_;
}

void NdxDirtySet::clear() {
  for (const uint32_t b : listed_) {
    if (b < nodes_.size()) nodes_[b].reset();
  }
  listed_.clear();
  count_ = 0;
}

std::vector<std::pair<uint32_t, NdxNodeRef>> NdxDirtySet::in_order() const {
  std::vector<uint32_t> blocks = listed_;
  std::sort(blocks.begin(), blocks.end());
  blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  std::vector<std::pair<uint32_t, NdxNodeRef>> out;
  out.reserve(count_);
  for (const uint32_t b : blocks) {
    if (nodes_[b]) out.emplace_back(b, nodes_[b]);
  }
  return out;
}

}  // namespace engine
