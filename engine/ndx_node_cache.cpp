#include "engine/ndx_node_cache.h"

namespace engine {

void NdxNodeCache::put(uint32_t block, NdxNodeRef node) {
  if (!node) return erase(block);
  if (block >= slots_.size()) slots_.resize(size_t(block) + 1);
  Slot& slot = slots_[block];
  if (!slot.node) {
    while (held_ >= capacity_) evict_one();
    ++held_;
  }
  slots_[block].node = std::move(node);
  slots_[block].used = true;
}

void NdxNodeCache::evict_one() {
  // Each slot is passed at most twice: once to clear its mark, once to evict.
  for (size_t round = 0; round < 2 * slots_.size() + 1; ++round) {
    if (hand_ >= slots_.size()) hand_ = 0;
    Slot& slot = slots_[hand_++];
    if (!slot.node) continue;
    if (slot.used) {
      slot.used = false;
      continue;
    }
    slot.node.reset();
    --held_;
    return;
  }
  held_ = 0;  // not reached while held_ counts the nodes truly held
}

void NdxNodeCache::erase(uint32_t block) {
  if (block >= slots_.size() || !slots_[block].node) return;
  slots_[block].node.reset();
  slots_[block].used = false;
  --held_;
}

void NdxNodeCache::clear() {
  slots_.clear();
  held_ = 0;
  hand_ = 0;
}

}  // namespace engine
