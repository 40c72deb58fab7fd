// Rebuilding from entries in any order: the result is sorted, deduplicated
// as the index asks, packed into full leaves, and the file shrinks to fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/ndx.h"
#include "engine/ndx_workers.h"
#include "ndx_fixture.h"

namespace {

using engine::NdxFile;
using engine::ndx_number_key;
using ndx_test::Entries;

// Seven pairs go in and six come out, since key 3 with record 2 is given twice. Record 4 goes in
// under -0.0 and is expected under +0, ahead of record 9, so both zeros must count as one key and
// be ordered by record.
TEST(NdxRebuild, SortsByKeyValueThenRecordAndDropsRepeatedPairs) {
  ndx_test::ScratchDir dir;
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(dir.file("PLX34.NDX"), "NL_NO", true, 8, false, &ndx).ok);
  // Negative numbers, whose bytes sort the other way round, and -0 == +0.
  Entries in = {{ndx_number_key(3), 2},  {ndx_number_key(-1.5), 7}, {ndx_number_key(3), 1},
                {ndx_number_key(-20), 3}, {ndx_number_key(3), 2},   {ndx_number_key(0), 9},
                {ndx_number_key(-0.0), 4}};
  ASSERT_TRUE(ndx->rebuild(in).ok);
  Entries got;
  ASSERT_TRUE(ndx->check(&got).ok);
  EXPECT_EQ(got, (Entries{{ndx_number_key(-20), 3},
                          {ndx_number_key(-1.5), 7},
                          {ndx_number_key(0), 4},
                          {ndx_number_key(0), 9},
                          {ndx_number_key(3), 1},
                          {ndx_number_key(3), 2}}));
}

// Record 8 is given before record 3 for the same key, so keeping the first one met would fail: the
// lowest record has to win whatever the input order.
TEST(NdxRebuild, UniqueKeepsTheLowestRecordOfEachKey) {
  ndx_test::ScratchDir dir;
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(dir.file("OPT2.NDX"), "OPTION", true, 8, true, &ndx).ok);
  ASSERT_TRUE(ndx->rebuild({{ndx_number_key(1), 8}, {ndx_number_key(1), 3}, {ndx_number_key(2), 5}}).ok);
  Entries got;
  ASSERT_TRUE(ndx->check(&got).ok);
  EXPECT_EQ(got, (Entries{{ndx_number_key(1), 3}, {ndx_number_key(2), 5}}));
}

TEST(NdxRebuild, FillsLeavesAndShrinksTheFile) {
  struct Case {
    size_t entries;
    // For 32 entries: header, two leaves and a root make 4. For 992: header, 32 leaves and one
    // root make 34. One entry more needs a 33rd leaf, a second interior block and a new root above
    // the two, which makes 37. An empty index still has its header and one leaf.
    uint32_t blocks;  // header + leaves + interior blocks
  };
  // 31 numeric keys a block; 32 children an interior block.
  for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{31, 2}, Case{32, 4}, Case{31 * 32, 34},
                        Case{31 * 32 + 1, 34 + 1 + 1 + 1}}) {
    ndx_test::ScratchDir dir;
    const std::string path = dir.file("R.NDX");
    std::unique_ptr<NdxFile> ndx;
    ASSERT_TRUE(NdxFile::create(path, "ACC_NO", true, 8, false, &ndx).ok);
    // Every case starts from 5000 entries, at least 162 leaves, which is more than the largest
    // case needs, so the second rebuild has to cut the file each time.
    Entries big;
    for (uint32_t i = 1; i <= 5000; ++i) big.emplace_back(ndx_number_key(i % 300), i);
    ASSERT_TRUE(ndx->rebuild(big).ok);
    Entries in;
    // Keys fall as record numbers rise, so sorting by record alone would give the wrong order.
    // Subtracting from a double keeps the unsigned counter from wrapping.
    for (uint32_t i = 1; i <= c.entries; ++i) in.emplace_back(ndx_number_key(1000.0 - i), i);
    std::shuffle(in.begin(), in.end(), std::mt19937(5));
    ASSERT_TRUE(ndx->rebuild(in).ok);
    EXPECT_EQ(ndx->header().block_count, c.blocks) << c.entries;
    // Read from disk while the index is still open: the file must already be cut to whole 512-byte
    // blocks.
    EXPECT_EQ(ndx_test::read_bytes(path).size(), c.blocks * 512u) << c.entries;
    Entries got;
    ASSERT_TRUE(ndx->check(&got).ok) << c.entries;
    EXPECT_EQ(got.size(), c.entries);
    ndx.reset();
    // A fresh object has only the file to go by, so this check shows that what was written is
    // complete.
    ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
    EXPECT_TRUE(ndx->check(nullptr).ok);
  }
}

TEST(NdxRebuild, BadEntriesAreRefusedBeforeAnythingIsWritten) {
  ndx_test::ScratchDir dir;
  const std::string path = dir.file("B.NDX");
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(path, "ACC_NO", true, 8, false, &ndx).ok);
  ASSERT_TRUE(ndx->rebuild({{ndx_number_key(1), 1}}).ok);
  const auto before = ndx_test::read_bytes(path);
  // The first pair is good and the second has a two-byte key where a numeric index needs eight, so
  // the whole list must be refused and not just its tail.
  EXPECT_FALSE(ndx->rebuild({{ndx_number_key(1), 1}, {ndx_test::text_key("12"), 2}}).ok);
  // Record numbers start at 1; first() uses 0 to say that there is no record.
  EXPECT_FALSE(ndx->rebuild({{ndx_number_key(1), 0}}).ok);
  EXPECT_EQ(ndx_test::read_bytes(path), before);
  // The open index must still answer from the old tree too, not only the file.
  EXPECT_EQ(ndx->first(), 1u);
}

TEST(NdxRebuild, CharacterKeysArePaddedOrCut) {
  ndx_test::ScratchDir dir;
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(dir.file("PLX32.NDX"), "CASHREF2", false, 6, false, &ndx).ok);
  ASSERT_TRUE(ndx->rebuild({{ndx_test::text_key("B"), 1}, {ndx_test::text_key("A1234567"), 2}}).ok);
  Entries got;
  ASSERT_TRUE(ndx->check(&got).ok);
  // With six-byte keys, "B" gains five blanks and "A1234567" loses its last two characters. Record
  // 2 then comes first, because order follows the key and not the input.
  EXPECT_EQ(got, (Entries{{ndx_test::text_key("A12345"), 2}, {ndx_test::text_key("B     "), 1}}));
}

// A large rebuild shares its work among threads: the file is the one a
// single thread writes, byte for byte, whatever the number of parts (the
// keys numbered in turn as from a table, or given with their records in
// any order; numbers, short texts, texts longer than the sorted prefix).
TEST(NdxRebuild, ThreadsShareALargeRebuildAndWriteTheSameFile) {
  struct Case {
    const char* name;
    bool numeric;
    int key_length;
    // When false, records stays empty and rebuild_flat gets the keys alone.
    bool records_given;
  };
  for (const Case& c : {Case{"numbers from a table", true, 8, false}, Case{"numbers in any order", true, 8, true},
                        Case{"references", false, 6, false}, Case{"long names", false, 20, true}}) {
    SCOPED_TRACE(c.name);
    constexpr uint32_t kEntries = 60000;
    std::mt19937 rng(5);
    std::vector<uint8_t> keys;
    std::vector<uint32_t> records;
    for (uint32_t i = 0; i < kEntries; ++i) {
      // A third of the entries, 20000, share seven values, nearly 3000 each. Such runs fill many
      // leaves, so equal keys are bound to meet the places where the work is divided.
      const int v = static_cast<int>(rng() % (i % 3 == 0 ? 7u : 5000u));  // some keys recur a lot
      std::vector<uint8_t> key = c.numeric ? ndx_number_key(v * 0.5 - 300) : ndx_test::text_key("K" + std::to_string(v));
      // The flat array has no separators, so each key must take exactly key_length bytes. Numeric
      // keys already have eight.
      key.resize(size_t(c.key_length), ' ');
      keys.insert(keys.end(), key.begin(), key.end());
      // Runs from 60007 down to 8: distinct, never 0, and opposite to the input order, so equal
      // keys have to be reordered by record.
      if (c.records_given) records.push_back(kEntries - i + 7);
    }
    std::vector<std::vector<uint8_t>> files;
    // The first round, held to one thread, writes the file that the other two are compared with.
    for (const auto [threads, least] : {std::pair<size_t, size_t>{1, 0}, {4, 200}, {3, 450}}) {
      engine::ndx_set_worker_limit(threads, least);
      ndx_test::ScratchDir dir;
      const std::string path = dir.file("T.NDX");
      std::unique_ptr<NdxFile> ndx;
      ASSERT_TRUE(NdxFile::create(path, "K", c.numeric, c.key_length, false, &ndx).ok);
      ASSERT_TRUE(ndx->rebuild_flat(keys, records).ok);
      EXPECT_TRUE(ndx->check(nullptr).ok);
      ndx.reset();
      files.push_back(ndx_test::read_bytes(path));
    }
    // The limit outlives the loop, so it is set to 0, 0 here to keep the last round's values from
    // reaching later tests.
    engine::ndx_set_worker_limit(0, 0);
    EXPECT_EQ(files[1], files[0]);
    EXPECT_EQ(files[2], files[0]);
  }
}

}  // namespace
