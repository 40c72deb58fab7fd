#include "engine/ndx_dirty_set.h"

#include <algorithm>
#include <vector>

namespace engine {

void NdxDirtySet::put(uint32_t block, NdxNodeRef node) {
  if (!node) return erase(block);
  if (block >= nodes_.size()) nodes_.resize(size_t(block) + 1);
  const bool was_clean = !nodes_[block];
  nodes_[block] = std::move(node);
  if (!was_clean) return;
  ++count_;
  listed_.push_back(block);
  // Blocks made clean and dirty again are listed twice: keep the list near
  // the count.
  if (listed_.size() > 4 * count_ + 64) {
    std::sort(listed_.begin(), listed_.end());
    listed_.erase(std::unique(listed_.begin(), listed_.end()), listed_.end());
    std::erase_if(listed_, [this](uint32_t b) { return !nodes_[b]; });
  }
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
