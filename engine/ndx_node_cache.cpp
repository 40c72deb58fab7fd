#include "engine/ndx_node_cache.h"

namespace engine {

NdxNodeRef NdxNodeCache::find(uint32_t block) {
  auto it = slots_.find(block);
  if (it == slots_.end()) return nullptr;
  ages_.splice(ages_.begin(), ages_, it->second.age);
  return it->second.node;
}

void NdxNodeCache::put(uint32_t block, NdxNodeRef node) {
  auto it = slots_.find(block);
  if (it != slots_.end()) {
    it->second.node = std::move(node);
    ages_.splice(ages_.begin(), ages_, it->second.age);
    return;
  }
  while (!ages_.empty() && slots_.size() >= capacity_) {
    slots_.erase(ages_.back());
    ages_.pop_back();
  }
  ages_.push_front(block);
  slots_.emplace(block, Slot{std::move(node), ages_.begin()});
}

void NdxNodeCache::erase(uint32_t block) {
  auto it = slots_.find(block);
  if (it == slots_.end()) return;
  ages_.erase(it->second.age);
  slots_.erase(it);
}

void NdxNodeCache::clear() {
  slots_.clear();
  ages_.clear();
}

}  // namespace engine
