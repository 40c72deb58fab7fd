// Queued appends going into a tree that holds entries already: a few where
// the tree stands, each leaf that takes entries cut into full leaves as it
// needs, up to new interior levels; many by the tree written afresh, the
// same file a rebuild of all the entries writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "engine/ndx.h"
#include "engine/ndx_workers.h"
#include "ndx_fixture.h"

namespace {

using engine::NdxFile;
using engine::NdxStatus;
using engine::ndx_number_key;
using ndx_test::Entries;

std::vector<uint8_t> text(int n) {
  std::string s = "R" + std::to_string(10000 + n % 90000);
  return ndx_test::text_key(s.substr(0, 6));
}

struct MergeCase {
  const char* name;
  bool numeric;
  uint32_t before;  // entries rebuilt first
  int before_keys;  // their keys take this many values
  uint32_t appended;
  int appended_keys;  // the appended ones' keys: this many values (1: all one key)
  double most_blocks;  // blocks afterwards, at most, in blocks of full leaves
};

class NdxAppendMergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(NdxAppendMergeTest, AppendsMergedIntoTheTreeKeepEveryEntryInOrder) {
  const MergeCase& c = GetParam();
  ndx_test::ScratchDir dir;
  const std::string path = dir.file("M.NDX");
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(path, "K", c.numeric, c.numeric ? 8 : 6, false, &ndx).ok);
  std::mt19937 rng(31);
  auto key_of = [&](int v) { return c.numeric ? ndx_number_key(v) : text(v * 37); };
  std::set<std::pair<std::vector<uint8_t>, uint32_t>> model;
  Entries first;
  uint32_t record = 1;
  for (; record <= c.before; ++record) {
    first.emplace_back(key_of(int(rng() % unsigned(c.before_keys))), record);
    model.insert(first.back());
  }
  ASSERT_TRUE(ndx->rebuild(first).ok);
  // Opened afresh: the highest record is not known, as after any open.
  ndx.reset();
  ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
  for (uint32_t i = 0; i < c.appended; ++i, ++record) {
    const auto key = key_of(int(rng() % unsigned(c.appended_keys)) * (c.before_keys / c.appended_keys));
    ASSERT_TRUE(ndx->append(key, record).ok);
    model.emplace(key, record);
  }
  ASSERT_TRUE(ndx->flush().ok);
  ndx.reset();

  ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
  Entries got;
  const NdxStatus st = ndx->check(&got);
  ASSERT_TRUE(st.ok) << st.message;
  Entries want(model.begin(), model.end());
  std::sort(want.begin(), want.end(), [&](const auto& a, const auto& b) {
    const int c = ndx->compare(a.first, b.first);
    return c != 0 ? c < 0 : a.second < b.second;
  });
  EXPECT_EQ(got, want);
  EXPECT_EQ(ndx_test::walk_backward(*ndx), got);
  const double full = double(model.size()) / ndx->header().keys_per_block;
  EXPECT_LT(ndx->header().block_count, full * c.most_blocks + 3);
}

INSTANTIATE_TEST_SUITE_P(
    Merges, NdxAppendMergeTest,
    ::testing::Values(
        // Into the one leaf of a small tree, which becomes a root over leaves.
        MergeCase{"into_a_lone_leaf", true, 20, 5, 900, 5, 1.3},
        // A few leaves each take a few entries, all over the tree.
        MergeCase{"scattered", false, 20000, 4000, 1200, 4000, 1.15},
        // Many entries of a few keys in a large tree: each key's go where
        // it stands, the rest of the tree untouched.
        MergeCase{"few_keys_of_many_entries", true, 40000, 400, 2400, 20, 1.1},
        // A long run at one key: many new leaves under one parent, which
        // splits, and its parents, up to a new root.
        MergeCase{"one_long_run", true, 30000, 3, 3600, 1, 1.05},
        // Many: the tree written afresh.
        MergeCase{"afresh", true, 3000, 40, 2000, 40, 1.05}),
    [](const auto& info) { return std::string(info.param.name); });

// The tree written afresh with the appends merged in is the file a rebuild
// of all the entries makes, changes not yet written back among them.
TEST(NdxAppendMerge, TheTreeWrittenAfreshIsTheFileARebuildWrites) {
  ndx_test::ScratchDir dir;
  std::unique_ptr<NdxFile> merged, rebuilt;
  ASSERT_TRUE(NdxFile::create(dir.file("A.NDX"), "K", false, 6, false, &merged).ok);
  ASSERT_TRUE(NdxFile::create(dir.file("B.NDX"), "K", false, 6, false, &rebuilt).ok);
  Entries all;
  for (uint32_t r = 1; r <= 4000; r += 2) all.emplace_back(text(int(r * 7)), r);
  ASSERT_TRUE(merged->rebuild(all).ok);
  // Entries in place (records below the highest: not appends), held back.
  for (uint32_t r = 2; r <= 400; r += 2) {
    ASSERT_TRUE(merged->insert(text(int(r * 7)), r).ok);
    all.emplace_back(text(int(r * 7)), r);
  }
  ASSERT_TRUE(merged->dirty());
  for (uint32_t r = 4001; r <= 6000; ++r) {
    ASSERT_TRUE(merged->append(text(int(r * 3)), r).ok);
    all.emplace_back(text(int(r * 3)), r);
  }
  ASSERT_TRUE(merged->flush().ok);
  ASSERT_TRUE(rebuilt->rebuild(all).ok);
  merged.reset();
  rebuilt.reset();
  EXPECT_EQ(ndx_test::read_bytes(dir.file("A.NDX")), ndx_test::read_bytes(dir.file("B.NDX")));
}

// A large tree written afresh goes in parts, a thread each, the leaves two
// parts share put together afterwards: the file is still the one a rebuild
// of all the entries writes, byte for byte, whatever the parts (here made
// small so that a small tree has several), changes not yet written back
// among the leaves.
TEST(NdxAppendMerge, TheTreeWrittenAfreshInPartsIsTheFileARebuildWrites) {
  struct Case {
    size_t threads, least;
    bool numeric;
  };
  for (const Case& c : {Case{2, 40, false}, Case{3, 30, true}, Case{4, 25, false}, Case{4, 60, true}}) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.least) + " leaves a part at least");
    ndx_test::ScratchDir dir;
    std::unique_ptr<NdxFile> merged, rebuilt;
    const int k = c.numeric ? 8 : 6;
    ASSERT_TRUE(NdxFile::create(dir.file("A.NDX"), "K", c.numeric, k, false, &merged).ok);
    ASSERT_TRUE(NdxFile::create(dir.file("B.NDX"), "K", c.numeric, k, false, &rebuilt).ok);
    auto key = [&](uint32_t v) { return c.numeric ? ndx_number_key(v % 997) : text(int(v * 7)); };
    Entries all;
    for (uint32_t r = 1; r <= 8000; r += 2) all.emplace_back(key(r), r);
    ASSERT_TRUE(merged->rebuild(all).ok);
    for (uint32_t r = 2; r <= 600; r += 2) {
      ASSERT_TRUE(merged->insert(key(r), r).ok);
      all.emplace_back(key(r), r);
    }
    engine::ndx_set_worker_limit(c.threads, c.least);
    for (uint32_t r = 8001; r <= 12000; ++r) {
      ASSERT_TRUE(merged->append(key(r * 3), r).ok);
      all.emplace_back(key(r * 3), r);
    }
    const NdxStatus st = merged->flush();
    engine::ndx_set_worker_limit(0, 0);
    ASSERT_TRUE(st.ok) << st.message;
    ASSERT_TRUE(rebuilt->rebuild(all).ok);
    merged.reset();
    rebuilt.reset();
    EXPECT_EQ(ndx_test::read_bytes(dir.file("A.NDX")), ndx_test::read_bytes(dir.file("B.NDX")));
  }
}

// In parts, a damaged tree is found as it is whole: a leaf whose first
// entry falls below the leaf before it, where one part ends and the next
// begins, is reported; a repeated entry (put once) sends the merge back to
// one thread, which writes the tree without it.
TEST(NdxAppendMerge, TheTreeWrittenAfreshInPartsFindsTheDamageOfTheWholeTree) {
  for (const bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "a repeated entry" : "an entry out of order");
    ndx_test::ScratchDir dir;
    const std::string path = dir.file("P.NDX");
    std::unique_ptr<NdxFile> ndx;
    ASSERT_TRUE(NdxFile::create(path, "K", true, 8, false, &ndx).ok);
    Entries all;
    for (uint32_t r = 1; r <= 3100; ++r) all.emplace_back(ndx_number_key(r), r);  // 100 full leaves
    ASSERT_TRUE(ndx->rebuild(all).ok);
    ndx.reset();
    std::vector<uint8_t> bytes = ndx_test::read_bytes(path);
    const size_t middle = 512 * (1 + 50) + 4;  // the first entry of the second part's first leaf
    if (repeat) {
      // Entry 1 of that leaf made the same as entry 0: its own is lost.
      std::copy_n(bytes.begin() + std::ptrdiff_t(middle), 16, bytes.begin() + std::ptrdiff_t(middle + 16));
      all.erase(all.begin() + 50 * 31 + 1);
    } else {
      const std::vector<uint8_t> low = ndx_number_key(-5);
      std::copy(low.begin(), low.end(), bytes.begin() + std::ptrdiff_t(middle + 8));
    }
    ndx_test::write_bytes(path, bytes);
    ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
    for (uint32_t r = 3101; r <= 6200; ++r) {
      ASSERT_TRUE(ndx->append(ndx_number_key(r % 50), r).ok);
      all.emplace_back(ndx_number_key(r % 50), r);
    }
    engine::ndx_set_worker_limit(2, 10);
    const NdxStatus st = ndx->flush();
    engine::ndx_set_worker_limit(0, 0);
    if (!repeat) {
      EXPECT_FALSE(st.ok);
      EXPECT_NE(st.message.find("out of order"), std::string::npos) << st.message;
      EXPECT_FALSE(std::filesystem::exists(path + ".NEW"));
      continue;
    }
    ASSERT_TRUE(st.ok) << st.message;
    Entries got;
    ASSERT_TRUE(ndx->check(&got).ok);
    std::sort(all.begin(), all.end(), [&](const auto& a, const auto& b) {
      const int c = ndx->compare(a.first, b.first);
      return c != 0 ? c < 0 : a.second < b.second;
    });
    EXPECT_EQ(got, all);
  }
}

// A tree written afresh reads every leaf on the way: one whose keys fall
// (a damaged file) is reported, and the index file stays as it was, with
// no new file left beside it.
TEST(NdxAppendMerge, ALeafOutOfOrderStopsTheTreeWrittenAfresh) {
  ndx_test::ScratchDir dir;
  const std::string path = dir.file("D.NDX");
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(path, "K", false, 6, false, &ndx).ok);
  Entries all;
  for (uint32_t r = 1; r <= 3000; ++r) all.emplace_back(text(int(r)), r);
  ASSERT_TRUE(ndx->rebuild(all).ok);
  ndx.reset();
  // The keys of the first leaf's first two entries swapped.
  std::vector<uint8_t> bytes = ndx_test::read_bytes(path);
  const size_t first = 512 + 4 + 8, second = first + 16;
  std::swap_ranges(bytes.begin() + first, bytes.begin() + first + 6, bytes.begin() + second);
  ndx_test::write_bytes(path, bytes);

  ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
  for (uint32_t r = 3001; r <= 6000; ++r) ASSERT_TRUE(ndx->append(text(int(r)), r).ok);
  const NdxStatus st = ndx->flush();
  EXPECT_FALSE(st.ok);
  EXPECT_NE(st.message.find("out of order"), std::string::npos) << st.message;
  EXPECT_EQ(ndx_test::read_bytes(path), bytes);
  EXPECT_FALSE(std::filesystem::exists(path + ".NEW"));
}

// An index left behind by its table may hold the very entry a table's
// append brings: that is reported when the queue goes in, and the index
// wants a rebuild; an entry of a record above its table's count (left over
// from a cut table) only takes its place in order.
TEST(NdxAppendMerge, AnAppendAlreadyInTheIndexIsReportedWhenTheQueueGoesIn) {
  ndx_test::ScratchDir dir;
  const std::string path = dir.file("S.NDX");
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(path, "K", true, 8, false, &ndx).ok);
  ASSERT_TRUE(ndx->rebuild({{ndx_number_key(1), 1}, {ndx_number_key(2), 2}, {ndx_number_key(5), 90}}).ok);
  ndx.reset();
  ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
  ASSERT_TRUE(ndx->append(ndx_number_key(5), 3).ok);  // below the stale record 90
  ASSERT_TRUE(ndx->flush().ok);
  Entries got;
  ASSERT_TRUE(ndx->check(&got).ok);
  EXPECT_EQ(got, (Entries{{ndx_number_key(1), 1}, {ndx_number_key(2), 2}, {ndx_number_key(5), 3},
                          {ndx_number_key(5), 90}}));

  ndx.reset();
  ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
  ASSERT_TRUE(ndx->append(ndx_number_key(2), 2).ok);
  const NdxStatus st = ndx->flush();
  EXPECT_FALSE(st.ok);
  EXPECT_NE(st.message.find("already in the index"), std::string::npos) << st.message;
  EXPECT_FALSE(ndx->insert(ndx_number_key(7), 1).ok) << "changes wait for a rebuild";

  // The same among many, which write the tree afresh.
  ASSERT_TRUE(ndx->rebuild({{ndx_number_key(1), 1}, {ndx_number_key(2), 2}, {ndx_number_key(5), 90}}).ok);
  ndx.reset();
  ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
  ASSERT_TRUE(ndx->append(ndx_number_key(2), 2).ok);
  for (uint32_t r = 100; r < 2100; ++r) ASSERT_TRUE(ndx->append(ndx_number_key(r % 7), r).ok);
  const NdxStatus many = ndx->flush();
  EXPECT_FALSE(many.ok);
  EXPECT_NE(many.message.find("already in the index"), std::string::npos) << many.message;
}

}  // namespace
