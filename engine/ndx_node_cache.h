// A small least-recently-used cache of decoded index nodes, keyed by block
// number. Nodes are shared and immutable: a caller holding one keeps it
// alive even after it is evicted or replaced, so no pointer dangles.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "engine/ndx_format.h"

namespace engine {

using NdxNodeRef = std::shared_ptr<const NdxNode>;

class NdxNodeCache {
 public:
  explicit NdxNodeCache(size_t capacity) : capacity_(capacity) {}

  // The cached node of `block`, or nullptr.
  NdxNodeRef find(uint32_t block);
  void put(uint32_t block, NdxNodeRef node);
  void erase(uint32_t block);
  void clear();

 private:
  struct Slot {
    NdxNodeRef node;
    std::list<uint32_t>::iterator age;
  };
  size_t capacity_;
  std::list<uint32_t> ages_;  // most recently used first
  std::unordered_map<uint32_t, Slot> slots_;
};

}  // namespace engine
