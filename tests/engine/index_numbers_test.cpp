// An index's record numbers in batches: the numbers a walk of d4step(1)
// stands on, whatever the batch size, from the first entry or from a key,
// with equal keys, deleted records and a changed record buffer; and the
// records read by number.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/table_fixture.h"

namespace table_test {
namespace {

class IndexNumbersTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    std::vector<Row> rows;
    refs_.reserve(500);  // the rows point into these strings: they must not move
    for (long i = 0; i < 500; ++i) {
      refs_.push_back("R" + std::to_string((i * 7919) % 1000));
      rows.push_back({refs_.back().c_str(), (i * 37) % 23, "20260401", double(i)});
    }
    table_ = make_ledger(rows);
    for (long n = 5; n <= 500; n += 9) {
      ASSERT_EQ(d4goto_record(n), r4success);
      d4set_deleted(true);
      ASSERT_EQ(d4write_record(), r4success);
    }
  }
  // The records a d4step walk stands on, from where `start` puts it.
  std::vector<uint32_t> walked(int index, const std::function<int()>& start) {
    i4make_current(index);
    std::vector<uint32_t> out;
    for (int r = start(); r == r4success || r == r4after; r = d4step(1))
      out.push_back(uint32_t(d4record_number()));
    return out;
  }
  std::vector<uint32_t> batched(i4number_walk walk, size_t batch) {
    std::vector<uint32_t> out, numbers(batch);
    for (long got; (got = i4walk_numbers(&walk, numbers)) > 0;)
      out.insert(out.end(), numbers.begin(), numbers.begin() + got);
    return out;
  }
  std::vector<std::string> refs_;
  int table_ = -1;
};

TEST_F(IndexNumbersTest, BatchesGiveTheWalksNumbersWhateverTheirSize) {
  const struct {
    const char* what;
    bool from_first;
    double key;
  } starts[] = {{"first entry", true, 0},         {"an account present", false, 5},
                {"between accounts", false, 4.5}, {"below every key", false, -100},
                {"past every key", false, 1000}};
  for (const auto& s : starts) {
    const std::vector<uint32_t> want = walked(acc_, [&] {
      return s.from_first ? d4first_record() : d4find_number(s.key);
    });
    for (const size_t batch : {size_t(1), size_t(2), size_t(7), size_t(64), size_t(1000)}) {
      SCOPED_TRACE(std::string(s.what) + ", batches of " + std::to_string(batch));
      const i4number_walk walk = s.from_first ? i4walk_first(acc_) : i4walk_from_number(acc_, s.key);
      EXPECT_EQ(batched(walk, batch), want);
    }
  }
  // A character index from its first entry.
  EXPECT_EQ(batched(i4walk_first(ref_), 13), walked(ref_, [] { return d4first_record(); }));
}

// Once the index is all in its file, a walk from the first entry reads the
// file's leaves itself: the same numbers, across leaves and levels, in
// batches of any size.
TEST_F(IndexNumbersTest, AWalkOfTheFilesLeavesGivesTheCursorsNumbers) {
  std::vector<Row> rows;
  for (long i = 0; i < 4000; ++i) rows.push_back({"X", (i * 53) % 301, "20260401", double(i)});
  i4make_current(acc_);
  ASSERT_EQ(d4pick_table(table_), r4success);
  for (const Row& row : rows) {
    d4blank_record();
    f4put_text(ref_f, row.ref);
    f4put_int(acc_f, row.account);
    ASSERT_EQ(d4add_record(), r4success);
  }
  ASSERT_EQ(d4flush_all(), r4success);
  const std::vector<uint32_t> want = walked(acc_, [] { return d4first_record(); });
  ASSERT_EQ(want.size(), 4500u);
  for (const size_t batch : {size_t(1), size_t(30), size_t(31), size_t(32), size_t(1000), size_t(5000)}) {
    SCOPED_TRACE(batch);
    EXPECT_EQ(batched(i4walk_first(acc_), batch), want);
  }
}

// A leaf damaged in the file ends the walk where the cursor's walk ends,
// with the damage reported, whichever way the walk reads the leaves.
TEST_F(IndexNumbersTest, ADamagedLeafEndsTheWalkAsTheCursorWouldMeetIt) {
  ASSERT_EQ(d4flush_all(), r4success);
  const std::vector<uint32_t> whole = batched(i4walk_first(acc_), 64);
  ASSERT_EQ(whole.size(), 500u);
  // Block 3 is a leaf of the rebuilt tree: its first entry's record becomes 0.
  {
    FILE* f = std::fopen("ACCNO.NDX", "r+b");
    ASSERT_NE(f, nullptr);
    unsigned char block[512];
    ASSERT_EQ(std::fseek(f, 3 * 512, SEEK_SET), 0);
    ASSERT_EQ(std::fread(block, 1, 512, f), 512u);
    ASSERT_EQ(block[4] | block[5] | block[6] | block[7], 0) << "block 3 is a leaf";
    std::memset(block + 8, 0, 4);
    ASSERT_EQ(std::fseek(f, 3 * 512, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(block, 1, 512, f), 512u);
    std::fclose(f);
  }
  // Opened again, so that nothing of the index is held from before.
  ASSERT_EQ(d4close_table(), r4success);
  table_ = d4open_table("LEDGER");
  ASSERT_GE(table_, 0);
  acc_ = i4attach("ACCNO");
  ASSERT_GE(acc_, 0);
  errors();
  for (const size_t batch : {size_t(7), size_t(1000)}) {
    SCOPED_TRACE(batch);
    const std::vector<uint32_t> got = batched(i4walk_first(acc_), batch);
    EXPECT_LT(got.size(), whole.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin())) << "the numbers before the damage";
    EXPECT_EQ(errors(), std::vector<int>{400}) << "the damage reported";
  }
}

TEST_F(IndexNumbersTest, AChangedRecordIsWrittenBeforeTheNumbersAreTaken) {
  i4make_current(acc_);
  ASSERT_EQ(d4goto_record(10), r4success);
  f4put_int(acc_f, 999);  // not written yet
  const std::vector<uint32_t> got = batched(i4walk_from_number(acc_, 999), 4);
  EXPECT_EQ(got, std::vector<uint32_t>{10});
}

TEST_F(IndexNumbersTest, RecordsReadByNumberAreTheRecordsAsStored) {
  const std::vector<uint32_t> numbers = batched(i4walk_first(acc_), 50);
  ASSERT_EQ(numbers.size(), 500u);
  std::vector<std::string> got(numbers.size());
  ASSERT_EQ(d4scan_numbers(table_, numbers, 4,
                           [&](int, size_t i, const d4scan_block& block) {
                             got[i].assign(reinterpret_cast<const char*>(block.bytes), block.length);
                           }),
            r4success);
  for (size_t i = 0; i < numbers.size(); i += 37) {
    SCOPED_TRACE(numbers[i]);
    ASSERT_EQ(d4goto_record(long(numbers[i])), r4success);
    EXPECT_EQ(got[i].substr(1, 6), std::string(f4as_text(ref_f)));
    EXPECT_EQ(got[i][0] == '*', d4is_deleted());
  }
  const uint32_t past[] = {1, 501};
  EXPECT_EQ(d4scan_numbers(table_, past, 1, [](int, size_t, const d4scan_block&) {}), r4error);
}

}  // namespace
}  // namespace table_test
