// A cache of decoded index nodes, keyed by block number. Nodes are shared
// and immutable: a caller holding one keeps it alive even after it is
// evicted or replaced, so no pointer dangles.
//
// The nodes sit in a hash table by block (ndx_block_table.h) that holds at
// most `capacity` of them and so never passes twice that many slots, however
// many blocks the index has. When a node more would pass the capacity, the
// clock hand sweeps the slots and evicts the first node not used since the
// hand last passed it.
#pragma once

#include <cstdint>

#include "engine/ndx_block_table.h"

namespace engine {

class NdxNodeCache {
 public:
  explicit NdxNodeCache(size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

  // The cached node of `block`, or nullptr. The pointer stays good only
  // until the next put, erase or clear.
  const NdxNodeRef* find(uint32_t block) {
    NdxBlockTable::Slot* s = table_.find(block);
    if (!s) return nullptr;
    s->used = true;
    return &s->node;
  }
  void put(uint32_t block, NdxNodeRef node);
  void erase(uint32_t block);
  void clear();

  size_t size() const { return table_.size(); }
  size_t slot_count() const { return table_.slot_count(); }

 private:
  void evict_one();

  size_t capacity_;
  size_t hand_ = 0;
  NdxBlockTable table_;
};

}  // namespace engine
