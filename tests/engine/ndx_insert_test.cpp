// Inserts and removes against a model: thousands of random changes, the
// tree checked after each batch and compared entry by entry with an ordered
// set of (key, record).
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/ndx.h"
#include "ndx_fixture.h"

namespace {

using engine::NdxFile;
using engine::NdxStatus;
using ndx_test::Entries;

struct ModelCase {
  const char* name;
  bool numeric;
  int key_length;       // 100 gives 4 keys a block: deep trees, many splits
  int distinct_keys;    // few distinct keys: long runs of equal keys
  int operations;
  int remove_percent;
  bool ascending_records;  // records appended in rising order, as a table grows
  int edit_percent = 0;    // of inserts: a record below the highest (a changed key)
  bool series = false;     // keys in a dozen rising series that wrap (references)
  int check_every = 500;   // operations between checks against the model
  bool cursor_after_insert = true;  // look at the cursor after each insert
};

std::ostream& operator<<(std::ostream& os, const ModelCase& c) { return os << c.name; }

class NdxModelTest : public ::testing::TestWithParam<ModelCase> {};

std::vector<uint8_t> make_key(const ModelCase& c, int value) {
  if (c.numeric) return engine::ndx_number_key(static_cast<double>(value) - c.distinct_keys / 2);
  std::string s = std::to_string(value);
  s = std::string(6 - std::min<size_t>(6, s.size()), '0') + s;
  s.resize(static_cast<size_t>(c.key_length), ' ');
  return ndx_test::text_key(s);
}

// Series `s` numbered `n`: a letter for the series and five digits.
std::vector<uint8_t> make_series_key(const ModelCase& c, size_t s, int n) {
  std::string digits = std::to_string(n);
  std::string key = std::string(1, char('A' + s)) + std::string(5 - std::min<size_t>(5, digits.size()), '0') + digits;
  key.resize(static_cast<size_t>(c.key_length), ' ');
  return ndx_test::text_key(key);
}

TEST_P(NdxModelTest, MatchesOrderedSetOverRandomChanges) {
  const ModelCase& c = GetParam();
  ndx_test::ScratchDir dir;
  const std::string path = dir.file("MODEL.NDX");
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(path, c.numeric ? "ACC_NO" : "CASHREF2", c.numeric, c.key_length, false, &ndx).ok);

  // The model, ordered as the index orders: by key value, then record.
  auto before = [&ndx](const std::pair<std::vector<uint8_t>, uint32_t>& a,
                       const std::pair<std::vector<uint8_t>, uint32_t>& b) {
    const int k = ndx->compare(a.first, b.first);
    return k != 0 ? k < 0 : a.second < b.second;
  };
  std::set<std::pair<std::vector<uint8_t>, uint32_t>, decltype(before)> plain(before);
  auto model_entries = [&] { return Entries(plain.begin(), plain.end()); };

  std::mt19937 rng(12345);
  uint32_t next_record = 1;
  std::vector<int> series_next(12, 0);
  std::vector<std::pair<std::vector<uint8_t>, uint32_t>> live;
  for (int op = 0; op < c.operations; ++op) {
    // Halfway the index is opened again: what it knew of its records (for
    // equal keys, the highest record it holds) it must find from the file.
    if (op == c.operations / 2) {
      ndx.reset();
      ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
    }
    const bool remove = !live.empty() && static_cast<int>(rng() % 100) < c.remove_percent;
    if (remove) {
      const size_t at = rng() % live.size();
      auto entry = live[at];
      live[at] = live.back();
      live.pop_back();
      NdxStatus st = ndx->remove(entry.first, entry.second);
      ASSERT_TRUE(st.ok) << "op " << op << ": " << st.message;
      plain.erase(entry);
      // The cursor stands on the entry after the removed one.
      auto after = plain.upper_bound(entry);
      ASSERT_EQ(ndx->current_key(), after == plain.end() ? std::vector<uint8_t>{} : after->first) << "op " << op;
    } else {
      const bool edit = static_cast<int>(rng() % 100) < c.edit_percent && next_record > 1;
      const uint32_t record = c.ascending_records && !edit ? next_record++
                              : edit                       ? 1 + static_cast<uint32_t>(rng() % (next_record - 1))
                                                           : 1 + static_cast<uint32_t>(rng() % 1000000);
      std::vector<uint8_t> key;
      if (c.series) {
        const size_t s = rng() % series_next.size();
        key = make_series_key(c, s, series_next[s]++ % c.distinct_keys);
      } else {
        key = make_key(c, static_cast<int>(rng() % static_cast<unsigned>(c.distinct_keys)));
      }
      if (plain.count({key, record})) continue;
      NdxStatus st = ndx->insert(key, record);
      ASSERT_TRUE(st.ok) << "op " << op << ": " << st.message;
      if (c.cursor_after_insert) ASSERT_EQ(ndx->current_key(), key) << "op " << op << ": cursor not on the new entry";
      plain.insert({key, record});
      live.emplace_back(key, record);
    }
    if (op % c.check_every == c.check_every - 1) {
      Entries got;
      NdxStatus st = ndx->check(&got);
      ASSERT_TRUE(st.ok) << "op " << op << ": " << st.message;
      ASSERT_EQ(got, model_entries()) << "op " << op;
    }
  }

  Entries got;
  ASSERT_TRUE(ndx->check(&got).ok);
  const Entries want = model_entries();
  EXPECT_EQ(got, want);
  EXPECT_EQ(ndx_test::walk_forward(*ndx), want);
  EXPECT_EQ(ndx_test::walk_backward(*ndx), want);
  EXPECT_TRUE(ndx->take_error().ok);

  // Everything is on disk: a fresh open sees the same tree.
  ndx.reset();
  ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
  got.clear();
  NdxStatus st = ndx->check(&got);
  ASSERT_TRUE(st.ok) << st.message;
  EXPECT_EQ(got, want);

  // And every live entry is found where it should be.
  for (const auto& [key, record] : want) {
    ASSERT_TRUE(ndx->seek_entry(key, record)) << record;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, NdxModelTest,
    ::testing::Values(
        ModelCase{"numeric_few_keys_appends", true, 8, 10, 6000, 0, true},
        ModelCase{"numeric_many_keys_mixed", true, 8, 5000, 8000, 35, false},
        ModelCase{"numeric_dense_duplicates_mixed", true, 8, 3, 8000, 45, false},
        ModelCase{"character_wide_keys_mixed", false, 100, 200, 5000, 40, false},
        ModelCase{"character_wide_keys_drain", false, 100, 50, 4000, 60, true},
        ModelCase{"character_short_keys_appends", false, 6, 1000, 6000, 10, true},
        // Appends as a ledger makes them, with a few changed keys and
        // deletions among them: scattered recurring keys, deep trees of wide
        // keys, rising series of references that wrap.
        ModelCase{"numeric_many_keys_appends_and_edits", true, 8, 1500, 20000, 1, true, 5},
        ModelCase{"character_deep_tree_appends_and_edits", false, 100, 300, 12000, 1, true, 5},
        ModelCase{"character_rising_series_appends", false, 6, 700, 20000, 1, true, 3, true},
        // Appends left to gather between looks at the index, so that they go
        // into the tree many at a time.
        ModelCase{"numeric_appends_gathered", true, 8, 1500, 60000, 0, true, 0, false, 15000, false},
        ModelCase{"character_deep_tree_appends_gathered", false, 100, 300, 20000, 1, true, 1, false, 4000, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NdxInsert, RefusesAnEntryAlreadyThereAndRecordZero) {
  ndx_test::ScratchDir dir;
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(dir.file("A.NDX"), "ACC_NO", true, 8, false, &ndx).ok);
  const auto key = engine::ndx_number_key(7);
  ASSERT_TRUE(ndx->insert(key, 3).ok);
  const auto before = ndx_test::read_bytes(dir.file("A.NDX"));
  NdxStatus again = ndx->insert(key, 3);
  EXPECT_FALSE(again.ok);
  EXPECT_NE(again.message.find("A.NDX"), std::string::npos) << again.message;
  EXPECT_FALSE(ndx->insert(key, 0).ok);
  EXPECT_FALSE(ndx->insert(ndx_test::text_key("1234"), 4).ok) << "a numeric key must be 8 bytes";
  EXPECT_EQ(ndx_test::read_bytes(dir.file("A.NDX")), before);
}

TEST(NdxInsert, UniqueIndexKeepsTheFirstRecordOfAKey) {
  ndx_test::ScratchDir dir;
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(dir.file("U.NDX"), "OPTION", true, 8, true, &ndx).ok);
  const auto one = engine::ndx_number_key(1);
  ASSERT_TRUE(ndx->insert(one, 5).ok);
  ASSERT_TRUE(ndx->insert(one, 2).ok);
  ASSERT_TRUE(ndx->insert(engine::ndx_number_key(2), 9).ok);
  Entries got;
  ASSERT_TRUE(ndx->check(&got).ok);
  EXPECT_EQ(got, (Entries{{one, 5}, {engine::ndx_number_key(2), 9}}));
  // Removing the record that was never indexed is no error.
  EXPECT_TRUE(ndx->remove(one, 2).ok);
}

TEST(NdxInsert, CharacterKeysAreBlankPaddedToTheKeyLength) {
  ndx_test::ScratchDir dir;
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(dir.file("C.NDX"), "CASHREF2", false, 6, false, &ndx).ok);
  ASSERT_TRUE(ndx->insert(ndx_test::text_key("AB"), 1).ok);
  ASSERT_TRUE(ndx->insert(ndx_test::text_key("ABCDEFGH"), 2).ok);
  Entries got;
  ASSERT_TRUE(ndx->check(&got).ok);
  EXPECT_EQ(got, (Entries{{ndx_test::text_key("AB    "), 1}, {ndx_test::text_key("ABCDEF"), 2}}));
}

}  // namespace

namespace {

// Records appended in rising order under keys that recur (account numbers,
// references rising within each series) fill the leaves they go into rather
// than leaving each split block half empty, and the tree stays whole.
TEST(NdxInsert, AppendsUnderRecurringKeysKeepLeavesFull) {
  struct Pattern {
    const char* name;
    bool numeric;
    int series;  // keys recur over this many values (series of references)
  };
  for (const Pattern& p : {Pattern{"accounts", true, 40}, Pattern{"references", false, 12}}) {
    SCOPED_TRACE(p.name);
    ndx_test::ScratchDir dir;
    std::unique_ptr<NdxFile> ndx;
    ASSERT_TRUE(NdxFile::create(dir.file("R.NDX"), "K", p.numeric, p.numeric ? 8 : 6, false, &ndx).ok);
    std::mt19937 rng(7);
    std::vector<int> issued(static_cast<size_t>(p.series), 0);
    constexpr uint32_t kRecords = 20000;
    for (uint32_t r = 1; r <= kRecords; ++r) {
      const int s = static_cast<int>(rng() % static_cast<unsigned>(p.series));
      std::vector<uint8_t> key;
      if (p.numeric) {
        key = engine::ndx_number_key(s);
      } else {
        std::string ref = std::to_string(100000 * (s + 1) + ++issued[static_cast<size_t>(s)]);
        key = ndx_test::text_key(ref.substr(0, 6));
      }
      ASSERT_TRUE(ndx->insert(key, r).ok) << r;
    }
    Entries got;
    NdxStatus st = ndx->check(&got);
    ASSERT_TRUE(st.ok) << st.message;
    EXPECT_EQ(got.size(), kRecords);
    const uint32_t full_leaves = kRecords / ndx->header().keys_per_block + 1;
    // Leaves split in halves take about twice the full count; leaves shared
    // by series that take turns still split so, and the interior blocks add
    // a little.
    EXPECT_LT(ndx->header().block_count, full_leaves * 3 / 2) << "blocks for " << full_leaves << " full leaves";
  }
}

// Appends onto a large index made before (the ledger of a business that has
// run for years): references of a dozen series whose counters have wrapped
// round, so that each new entry goes after the entries of a key already
// there, all over the tree. The tree keeps its entries in order and stays
// about as compact as a rebuilt one.
TEST(NdxInsert, AppendsOntoALargeIndexKeepItCompact) {
  constexpr int kSeries = 12;
  constexpr uint32_t kBefore = 16000;
  // A few go in one by one, splitting leaves where they land; from an eighth
  // of the tree on, the tree is rebuilt with them, full.
  const struct {
    uint32_t appended;
    double most_blocks;  // times the blocks of full leaves
  } cases[] = {{1500, 1.25}, {2500, 1.1}, {6000, 1.1}};
  for (const auto [appended, most_blocks] : cases) {
    SCOPED_TRACE(appended);
    ndx_test::ScratchDir dir;
    std::unique_ptr<NdxFile> ndx;
    ASSERT_TRUE(NdxFile::create(dir.file("R.NDX"), "K", false, 6, false, &ndx).ok);
    std::mt19937 rng(11);
    std::vector<int> issued(kSeries, 0);
    auto append = [&](uint32_t r) {
      const size_t series = rng() % kSeries;
      const std::string ref = std::to_string(100000 * (series + 1) + ++issued[series] % 1000);
      return ndx->insert(ndx_test::text_key(ref.substr(0, 6)), r).ok;
    };
    uint32_t r = 1;
    for (; r <= kBefore; ++r) ASSERT_TRUE(append(r));
    Entries got;
    ASSERT_TRUE(ndx->check(&got).ok);  // the first session's entries go in
    const uint32_t rebuilt_blocks = ndx->header().block_count;
    for (; r <= kBefore + appended; ++r) ASSERT_TRUE(append(r));
    const NdxStatus st = ndx->check(&got);
    ASSERT_TRUE(st.ok) << st.message;
    EXPECT_EQ(got.size(), kBefore + appended);
    const uint32_t full = (kBefore + appended) / ndx->header().keys_per_block + 1;
    EXPECT_LT(ndx->header().block_count, full * most_blocks) << "rebuilt before: " << rebuilt_blocks;
  }
}

}  // namespace
