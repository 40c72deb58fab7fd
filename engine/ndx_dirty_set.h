// The changed nodes of an index that wait to be written back, by block
// number, in a hash table by block (ndx_block_table.h) that grows with the
// number of dirty nodes, not with the block numbers. The blocks come out in
// ascending order for writing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/ndx_block_table.h"

namespace engine {

class NdxDirtySet {
 public:
  const NdxNodeRef* find(uint32_t block) const {
    const NdxBlockTable::Slot* s = table_.find(block);
    return s ? &s->node : nullptr;
  }
  void put(uint32_t block, NdxNodeRef node);
  void erase(uint32_t block) { table_.erase(block); }
  void clear() { table_.clear(); }
  size_t size() const { return table_.size(); }
  bool empty() const { return table_.size() == 0; }
  // Every dirty block with its node, in ascending block order.
  std::vector<std::pair<uint32_t, NdxNodeRef>> in_order() const;

 private:
  NdxBlockTable table_;
};

}  // namespace engine
