// The changed nodes of an index that wait to be written back, by block
// number. Block numbers are dense, so nodes are held in a vector indexed by
// block; a look-up or a change is one index. The blocks come out in
// ascending order for writing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/ndx_node_cache.h"

namespace engine {

class NdxDirtySet {
 public:
  const NdxNodeRef* find(uint32_t block) const {
    return block < nodes_.size() && nodes_[block] ? &nodes_[block] : nullptr;
  }
  void put(uint32_t block, NdxNodeRef node);
  void erase(uint32_t block);
  void clear();
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Every dirty block with its node, in ascending block order.
  std::vector<std::pair<uint32_t, NdxNodeRef>> in_order() const;

 private:
  std::vector<NdxNodeRef> nodes_;  // by block; null when clean
  std::vector<uint32_t> listed_;   // blocks made dirty (some may be clean again)
  size_t count_ = 0;
};

}  // namespace engine
