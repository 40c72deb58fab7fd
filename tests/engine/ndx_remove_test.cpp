// Removing entries from a full tree (as a rebuild leaves it) until it is
// empty: emptied leaves are cut out, keyless interior blocks merged into
// their neighbours (splitting full neighbours again), the root shrinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/ndx.h"
#include "ndx_fixture.h"

namespace {

using engine::NdxFile;
using engine::NdxStatus;
using ndx_test::Entries;

// The order in which entries go decides where leaves empty first: at the left edge, at the right
// edge, scattered, or in a gap that widens from the middle.
enum class Order { ascending, descending, random, middle_out };

struct DrainCase {
  const char* name;
  Order order;
  int entries;
  // With 400 entries over 3 keys, about 133 records share each key and fill dozens of leaves, so a
  // removal must find its record among equals.
  int distinct_keys;
};

class NdxDrainTest : public ::testing::TestWithParam<DrainCase> {};

TEST_P(NdxDrainTest, RemovingEverythingKeepsTheTreeSoundToTheEnd) {
  const DrainCase& c = GetParam();
  ndx_test::ScratchDir dir;
  const std::string path = dir.file("DRAIN.NDX");
  std::unique_ptr<NdxFile> ndx;
  // 100-byte keys: four to a block, so a few hundred entries make four levels.
  ASSERT_TRUE(NdxFile::create(path, "DETAILS", false, 100, false, &ndx).ok);
  Entries all;
  for (int i = 0; i < c.entries; ++i) {
    // 37 shares no factor with any of the key counts used, so the keys come out scattered yet
    // evenly used: with 420 keys, entry 12 gives 444 % 420 = 24, hence "100024". The base of
    // 100000 keeps all keys six digits long, so text order is number order.
    std::string s = std::to_string(100000 + (i * 37) % c.distinct_keys);
    s.resize(100, ' ');
    all.emplace_back(ndx_test::text_key(s), static_cast<uint32_t>(i + 1));
  }
  ASSERT_TRUE(ndx->rebuild(all).ok);
  Entries order;
  // Read back from the index, so the list starts in index order and the switch below only
  // rearranges it.
  ASSERT_TRUE(ndx->check(&order).ok);
  ASSERT_EQ(order.size(), all.size());

  switch (c.order) {
    case Order::ascending: break;
    case Order::descending: std::reverse(order.begin(), order.end()); break;
    case Order::random: std::shuffle(order.begin(), order.end(), std::mt19937(99)); break;
    case Order::middle_out: {
      Entries spread;
      // For 500 entries this takes 250, 249, 251, 248 and so on, ending with 499 and 0. The two
      // bounds checks let one side run out before the other.
      size_t lo = order.size() / 2, hi = lo;
      while (spread.size() < order.size()) {
        if (hi < order.size()) spread.push_back(order[hi++]);
        if (lo > 0) spread.push_back(order[--lo]);
      }
      order = spread;
      break;
    }
  }

  // The model of what must remain. Erasing from it keeps index order, so comparing it with the
  // index checks order as well as content.
  Entries left;
  ASSERT_TRUE(ndx->check(&left).ok);
  for (size_t i = 0; i < order.size(); ++i) {
    NdxStatus st = ndx->remove(order[i].first, order[i].second);
    ASSERT_TRUE(st.ok) << "removal " << i << ": " << st.message;
    // Each entry has its own record number, so the search finds exactly the one just removed.
    left.erase(std::find(left.begin(), left.end(), order[i]));
    // Leaves hold four entries, so a check at every seventh removal meets them at varying stages
    // of emptying. The last removal is checked too, for the empty tree.
    if (i % 7 == 0 || i + 1 == order.size()) {
      Entries got;
      st = ndx->check(&got);
      ASSERT_TRUE(st.ok) << "removal " << i << ": " << st.message;
      ASSERT_EQ(got, left) << "removal " << i;
    }
  }
  // 0 stands for no record at either end.
  EXPECT_EQ(ndx->first(), 0u);
  EXPECT_EQ(ndx->last(), 0u);

  // The emptied index takes entries again, reusing the blocks it freed.
  const uint32_t blocks = ndx->header().block_count;
  for (size_t i = 0; i < 40; ++i) ASSERT_TRUE(ndx->insert(all[i].first, all[i].second).ok);
  // Forty entries need at least ten leaves, so an unchanged count means that none of them came
  // from extending the file.
  EXPECT_EQ(ndx->header().block_count, blocks);
  ASSERT_TRUE(ndx->check(nullptr).ok);

  ndx.reset();
  ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
  Entries got;
  ASSERT_TRUE(ndx->check(&got).ok);
  EXPECT_EQ(got.size(), 40u);
}

// At four keys and five children to a block, 420 entries make 105 leaves under 21, 5 and 1
// interior blocks.
INSTANTIATE_TEST_SUITE_P(Drain, NdxDrainTest,
                         ::testing::Values(DrainCase{"ascending", Order::ascending, 420, 420},
                                           DrainCase{"descending", Order::descending, 420, 420},
                                           DrainCase{"random", Order::random, 600, 600},
                                           DrainCase{"middle_out", Order::middle_out, 500, 500},
                                           DrainCase{"equal_keys_random", Order::random, 400, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NdxRemove, AnEntryNotThereIsAnErrorAndChangesNothing) {
  ndx_test::ScratchDir dir;
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(dir.file("R.NDX"), "ACC_NO", true, 8, false, &ndx).ok);
  ASSERT_TRUE(ndx->insert(engine::ndx_number_key(100), 1).ok);
  const auto before = ndx_test::read_bytes(dir.file("R.NDX"));
  // Near misses around the one entry held: its key with another record, then a key above and a key
  // below with its record.
  struct Absent {
    double key;
    uint32_t record;
  };
  for (const Absent& a : {Absent{100, 2}, Absent{101, 1}, Absent{-1, 1}}) {
    NdxStatus st = ndx->remove(engine::ndx_number_key(a.key), a.record);
    EXPECT_FALSE(st.ok) << a.key << "/" << a.record;
    // The message must name the index file, so that a caller with several open can tell which one
    // failed.
    EXPECT_NE(st.message.find("R.NDX"), std::string::npos) << st.message;
  }
  EXPECT_EQ(ndx_test::read_bytes(dir.file("R.NDX")), before);
}

}  // namespace
