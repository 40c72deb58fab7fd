// The index node cache and the dirty set: what they hold over block numbers
// far apart costs slots by what is held, never by the block numbers, and
// what was put comes back until it is evicted, erased or cleared.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/ndx_dirty_set.h"
#include "engine/ndx_node_cache.h"

namespace {

using engine::NdxDirtySet;
using engine::NdxNode;
using engine::NdxNodeCache;
using engine::NdxNodeRef;

// A node that says which block it was made for.
NdxNodeRef node_for(uint32_t block) {
  auto node = std::make_shared<NdxNode>();
  node->records = {block};
  return node;
}

uint32_t block_of(const NdxNodeRef* held) { return held && *held ? (*held)->records.at(0) : 0; }

// Blocks spread over the whole range of block numbers, with neighbours.
uint32_t spread_block(uint32_t i) { return i % 3 == 0 ? 1 + i : 0xFFFFFFFEu - i * 2654435761u % 0xFFFF0000u; }

TEST(NdxNodeCache, HoldsItsBoundOverAHugeBlockRangeAndReturnsWhatWasPut) {
  constexpr size_t kCapacity = 64;
  NdxNodeCache cache(kCapacity);
  std::set<uint32_t> put;
  for (uint32_t i = 0; i < 20000; ++i) {
    const uint32_t b = spread_block(i);
    cache.put(b, node_for(b));
    put.insert(b);
    ASSERT_LE(cache.size(), kCapacity);
    ASSERT_LE(cache.slot_count(), 2 * kCapacity);
    ASSERT_EQ(block_of(cache.find(b)), b);
  }
  // Whatever is still held is the node put for its block, and the cache is full.
  size_t held = 0;
  for (const uint32_t b : put) {
    if (const NdxNodeRef* hit = cache.find(b)) {
      EXPECT_EQ(block_of(hit), b);
      ++held;
    }
  }
  EXPECT_EQ(held, kCapacity);
  EXPECT_EQ(cache.find(0x7FFFFFFFu), nullptr);
}

TEST(NdxNodeCache, EvictsByTheClockSparingNodesUsedSinceTheHandPassed) {
  NdxNodeCache cache(4);
  for (uint32_t b = 1; b <= 4; ++b) cache.put(b, node_for(b));
  // Block 5 comes: the hand clears every mark, then evicts the first node
  // unused since.
  cache.put(5, node_for(5));
  EXPECT_EQ(cache.size(), 4u);
  int gone = 0;
  uint32_t evicted = 0;
  for (uint32_t b = 1; b <= 4; ++b) {
    if (!cache.find(b)) ++gone, evicted = b;
  }
  ASSERT_EQ(gone, 1);
  // Every survivor has just been used again (find marks); the next new
  // node must still evict exactly one of the unmarked ones, and a node
  // used after the sweep cleared its mark survives the next eviction.
  cache.put(evicted + 100, node_for(evicted + 100));
  const uint32_t kept = 5;
  for (int round = 0; round < 8; ++round) {
    ASSERT_NE(cache.find(kept), nullptr);
    const uint32_t b = 1000 + uint32_t(round);
    cache.put(b, node_for(b));
    ASSERT_EQ(cache.size(), 4u);
  }
  EXPECT_EQ(block_of(cache.find(kept)), kept);
}

TEST(NdxNodeCache, SurvivesEraseReplaceAndClear) {
  NdxNodeCache cache(32);
  for (uint32_t i = 0; i < 32; ++i) cache.put(spread_block(i), node_for(spread_block(i)));
  // Erasing every other block leaves the rest findable (runs of the table
  // close up behind an erased slot).
  for (uint32_t i = 0; i < 32; i += 2) cache.erase(spread_block(i));
  cache.erase(12345);  // not held: nothing happens
  EXPECT_EQ(cache.size(), 16u);
  for (uint32_t i = 0; i < 32; ++i) {
    EXPECT_EQ(block_of(cache.find(spread_block(i))), i % 2 ? spread_block(i) : 0u) << i;
  }
  // A put over a held block replaces its node and holds no more.
  const uint32_t b = spread_block(1);
  auto other = std::make_shared<NdxNode>();
  other->records = {7};
  cache.put(b, other);
  EXPECT_EQ(block_of(cache.find(b)), 7u);
  EXPECT_EQ(cache.size(), 16u);
  cache.put(b, nullptr);  // a null node erases
  EXPECT_EQ(cache.find(b), nullptr);

  // A node still held by a caller outlives its eviction and the clear.
  const NdxNodeRef kept = *cache.find(spread_block(3));
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.find(spread_block(3)), nullptr);
  EXPECT_EQ(kept->records.at(0), spread_block(3));
  cache.put(9, node_for(9));
  EXPECT_EQ(block_of(cache.find(9)), 9u);
}

TEST(NdxDirtySet, GrowsByTheDirtyNodesAndListsThemInBlockOrder) {
  NdxDirtySet dirty;
  std::set<uint32_t> expected;
  for (uint32_t i = 0; i < 200; ++i) {
    dirty.put(spread_block(i), node_for(spread_block(i)));
    expected.insert(spread_block(i));
  }
  for (uint32_t i = 0; i < 200; i += 3) {
    dirty.erase(spread_block(i));
    expected.erase(spread_block(i));
  }
  dirty.put(spread_block(1), node_for(spread_block(1)));  // dirty again: listed once
  ASSERT_EQ(dirty.size(), expected.size());
  const auto listed = dirty.in_order();
  ASSERT_EQ(listed.size(), expected.size());
  auto want = expected.begin();
  for (const auto& [block, node] : listed) {
    EXPECT_EQ(block, *want++);
    EXPECT_EQ(node->records.at(0), block);
  }
  dirty.clear();
  EXPECT_TRUE(dirty.empty());
  EXPECT_EQ(dirty.find(spread_block(1)), nullptr);
  EXPECT_TRUE(dirty.in_order().empty());
}

}  // namespace
