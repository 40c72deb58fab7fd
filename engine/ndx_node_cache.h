// A cache of decoded index nodes, keyed by block number. Nodes are shared
// and immutable: a caller holding one keeps it alive even after it is
// evicted or replaced, so no pointer dangles.
//
// Block numbers of an index are dense (1 .. block count), so the cache is a
// vector indexed by block: a look-up is one index, with no hashing. When more
// than `capacity` nodes are held, the clock hand sweeps the slots and evicts
// the first node not used since the hand last passed it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ndx_format.h"

namespace engine {

using NdxNodeRef = std::shared_ptr<const NdxNode>;

class NdxNodeCache {
 public:
  explicit NdxNodeCache(size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

  // The cached node of `block`, or nullptr.
  const NdxNodeRef* find(uint32_t block) {
    if (block >= slots_.size() || !slots_[block].node) return nullptr;
    slots_[block].used = true;
    return &slots_[block].node;
  }
  void put(uint32_t block, NdxNodeRef node);
  void erase(uint32_t block);
  void clear();

 private:
  struct Slot {
    NdxNodeRef node;
    bool used = false;
  };
  void evict_one();

  size_t capacity_;
  size_t held_ = 0;
  size_t hand_ = 0;
  std::vector<Slot> slots_;
};

}  // namespace engine
