#include "engine/ndx_node_cache.h"

namespace engine {

void NdxNodeCache::put(uint32_t block, NdxNodeRef node) {
  if (!node) return erase(block);
  if (block == NdxBlockTable::kNoBlock) return;
  if (NdxBlockTable::Slot* s = table_.find(block)) {
    s->node = std::move(node);
    s->used = true;
    return;
  }
  while (table_.size() >= capacity_) evict_one();
  NdxBlockTable::Slot& made = table_.insert(block);
  made.node = std::move(node);
  made.used = true;
}

void NdxNodeCache::evict_one() {
  // Each slot is passed at most twice: once to clear its mark, once to
  // evict. An eviction leaves the hand where it is: a later slot of the
  // run may have moved back into its place.
  const size_t slots = table_.slot_count();
  for (size_t step = 0; step < 2 * slots + 1; ++step) {
    if (hand_ >= slots) hand_ = 0;
    NdxBlockTable::Slot& s = table_.slot(hand_);
    if (s.block != NdxBlockTable::kNoBlock) {
      if (!s.used) {
        table_.remove_at(hand_);
        return;
      }
      s.used = false;
    }
    ++hand_;
  }
  table_.clear();  // not reached while a node is held
}

void NdxNodeCache::erase(uint32_t block) { table_.erase(block); }

void NdxNodeCache::clear() {
  table_.clear();
  hand_ = 0;
}

}  // namespace engine
