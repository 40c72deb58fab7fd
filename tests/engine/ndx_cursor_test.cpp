// Seeking and stepping: where the cursor lands, what falls off each end,
// and where it stands after a change.
#include <gtest/gtest.h>

#include "engine/ndx.h"
#include "ndx_fixture.h"

namespace {

using engine::NdxFile;
using engine::ndx_number_key;

// Keys 10, 20, 20, 20, 30 at records 5, 1, 4, 9, 2, in a tree several
// levels deep (padding entries of key 50 and up fill it out).
class NdxCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NdxFile::create(dir_.file("PLX33.NDX"), "ACC_NO", true, 8, false, &ndx_).ok);
    ndx_test::Entries entries = {{ndx_number_key(20), 4}, {ndx_number_key(10), 5}, {ndx_number_key(30), 2},
                                 {ndx_number_key(20), 9}, {ndx_number_key(20), 1}};
    for (uint32_t i = 0; i < 2000; ++i) entries.emplace_back(ndx_number_key(50 + i % 97), 100 + i);
    ASSERT_TRUE(ndx_->rebuild(entries).ok);
  }
  ndx_test::ScratchDir dir_;
  std::unique_ptr<NdxFile> ndx_;
};

TEST_F(NdxCursorTest, SeekLandsOnTheFirstKeyNotBelow) {
  struct Case {
    double key;
    uint32_t record;
    bool exact;
  };
  for (const Case& c : {Case{5, 5, false}, Case{10, 5, true}, Case{20, 1, true}, Case{25, 2, false},
                        Case{30, 2, true}, Case{146, 100 + 96, true}, Case{147, 0, false}}) {
    bool exact = !c.exact;
    EXPECT_EQ(ndx_->seek(ndx_number_key(c.key), &exact), c.record) << c.key;
    EXPECT_EQ(exact, c.exact) << c.key;
  }
}

TEST_F(NdxCursorTest, EqualKeysFollowRecordOrderAndSeekEntryFindsEachOne) {
  ASSERT_EQ(ndx_->seek(ndx_number_key(20), nullptr), 1u);
  EXPECT_EQ(ndx_->next(), 4u);
  EXPECT_EQ(ndx_->next(), 9u);
  EXPECT_EQ(ndx_->next(), 2u);
  EXPECT_EQ(ndx_->prev(), 9u);
  EXPECT_TRUE(ndx_->seek_entry(ndx_number_key(20), 9));
  EXPECT_EQ(ndx_->next(), 2u);
  EXPECT_FALSE(ndx_->seek_entry(ndx_number_key(20), 5));
  EXPECT_FALSE(ndx_->seek_entry(ndx_number_key(21), 9));
  for (uint32_t i = 0; i < 2000; i += 111) {
    EXPECT_TRUE(ndx_->seek_entry(ndx_number_key(50 + i % 97), 100 + i)) << i;
  }
}

TEST_F(NdxCursorTest, FallingOffAnEndAndComingBack) {
  EXPECT_EQ(ndx_->first(), 5u);
  EXPECT_EQ(ndx_->prev(), 0u);
  EXPECT_TRUE(ndx_->current_key().empty());
  EXPECT_EQ(ndx_->prev(), 0u) << "stays before the first";
  EXPECT_EQ(ndx_->next(), 5u) << "steps back onto the first";

  const uint32_t last = ndx_->last();
  EXPECT_NE(last, 0u);
  EXPECT_EQ(ndx_->next(), 0u);
  EXPECT_EQ(ndx_->next(), 0u) << "stays past the last";
  EXPECT_EQ(ndx_->prev(), last) << "steps back onto the last";

  EXPECT_EQ(ndx_->seek(ndx_number_key(1000), nullptr), 0u);
  EXPECT_EQ(ndx_->prev(), last);
  EXPECT_TRUE(ndx_->take_error().ok);
}

TEST_F(NdxCursorTest, AfterInsertOnTheNewEntryAfterRemoveOnTheNextOne) {
  ASSERT_TRUE(ndx_->insert(ndx_number_key(20), 7).ok);
  EXPECT_EQ(ndx_->current_key(), ndx_number_key(20));
  EXPECT_EQ(ndx_->next(), 9u);
  ASSERT_TRUE(ndx_->remove(ndx_number_key(20), 9).ok);
  EXPECT_EQ(ndx_->current_key(), ndx_number_key(30));
  EXPECT_EQ(ndx_->prev(), 7u);
  // Removing the very last entry leaves the cursor past the end.
  const uint32_t last = ndx_->last();
  const auto key = ndx_->current_key();
  ASSERT_TRUE(ndx_->remove(key, last).ok);
  EXPECT_TRUE(ndx_->current_key().empty());
  EXPECT_EQ(ndx_->next(), 0u);
}

TEST(NdxCursor, CharacterSeekPadsAShortKey) {
  ndx_test::ScratchDir dir;
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(dir.file("NAM21.NDX"), "ALLNAMES", false, 10, false, &ndx).ok);
  for (const auto& [name, record] : std::vector<std::pair<std::string, uint32_t>>{
           {"BANK", 1}, {"BANKS", 2}, {"ABLE", 3}, {"CASH", 4}}) {
    ASSERT_TRUE(ndx->insert(ndx_test::text_key(name), record).ok);
  }
  bool exact = false;
  EXPECT_EQ(ndx->seek(ndx_test::text_key("BANK"), &exact), 1u);
  EXPECT_TRUE(exact);
  EXPECT_EQ(ndx->seek(ndx_test::text_key("BANKA"), &exact), 2u);
  EXPECT_FALSE(exact);
  EXPECT_EQ(ndx->seek(ndx_test::text_key("B"), &exact), 1u);
  EXPECT_FALSE(exact);
  EXPECT_EQ(ndx->current_key(), ndx_test::text_key("BANK      "));
  // A numeric key handed to a character index is just text; a short key
  // to a numeric index is an error, reported once.
  std::unique_ptr<NdxFile> num;
  ASSERT_TRUE(NdxFile::create(dir.file("N.NDX"), "ACC_NO", true, 8, false, &num).ok);
  EXPECT_EQ(num->seek(ndx_test::text_key("12"), &exact), 0u);
  EXPECT_FALSE(num->take_error().ok);
  EXPECT_TRUE(num->take_error().ok);
}

// The record a few entries ahead of the cursor, as a walk fetches it early:
// the one next() would reach, within the cursor's leaf or the next leaf of
// the same parent; 0 off the ends and while entries wait to go in.
TEST(NdxCursor, RecordAheadIsTheOneNextWouldReach) {
  ndx_test::ScratchDir dir;
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(dir.file("A.NDX"), "ACC_NO", true, 8, false, &ndx).ok);
  constexpr uint32_t kRecords = 500;  // many leaves under one root
  for (uint32_t r = 1; r <= kRecords; ++r) ASSERT_TRUE(ndx->insert(engine::ndx_number_key(r % 7), r).ok);
  EXPECT_EQ(ndx->record_ahead(1), 0u);  // entries queued, cursor not placed
  std::vector<uint32_t> order;
  for (uint32_t r = ndx->first(); r != 0; r = ndx->next()) order.push_back(r);
  ASSERT_EQ(order.size(), kRecords);
  long wrong = 0, missed = 0;
  size_t at = 0;
  for (uint32_t r = ndx->first(); r != 0; r = ndx->next(), ++at) {
    for (const int ahead : {0, 1, 4, 40}) {
      const uint32_t got = ndx->record_ahead(ahead);
      const bool there = at + size_t(ahead) < order.size();
      if (got == 0) {
        // Only 40 on may lie past the next leaf.
        if (there && ahead < 40) ++missed;
      } else if (!there || got != order[at + size_t(ahead)]) {
        ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(missed, 0);  // across each leaf's end as well
  EXPECT_EQ(ndx->record_ahead(0), 0u);  // past the last entry
  ndx->first();
  EXPECT_EQ(ndx->record_ahead(-1), 0u);
}

}  // namespace
