// Groups of appends: committed, they stay; abandoned, however the group
// ended (by choice, a value refused, a full disk), the table and every index
// are exactly as before the group, and the next append goes on from there.
#include <algorithm>
#include <optional>
#include <string>

#include "engine/append_group.h"
#include "engine/ndx.h"
#include "tests/engine/ndx_fixture.h"
#include "tests/engine/table_fixture.h"
#include "tests/support/file_size_limit.h"

namespace table_test {
namespace {

// NAME.NDX as a separate reader of the file finds it: its entries in order,
// "(unsound)" when it is not a sound tree.
std::string index_on_disk(const std::string& path) {
  std::unique_ptr<engine::NdxFile> ndx;
  if (!engine::NdxFile::open(path, &ndx).ok) return "(unopened)";
  ndx_test::Entries entries;
  if (!ndx->check(&entries).ok) return "(unsound)";
  std::string out;
  for (const auto& e : entries) out += std::to_string(e.second) + " ";
  return out;
}

class AppendGroupTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    make_ledger({{"D4", 300, "", 4}, {"B2", 100, "", 2}, {"C3", 100, "", 3}, {"A1", 200, "", 1}});
    ASSERT_EQ(d4flush_all(), r4success);
  }
  struct Snapshot {
    std::vector<uint8_t> table, acc, ref;
    std::string acc_entries, ref_entries;
    bool operator==(const Snapshot&) const = default;
  };
  static Snapshot snapshot() {
    d4flush_all();
    return {file_bytes("LEDGER.DBF"), file_bytes("ACCNO.NDX"), file_bytes("REF.NDX"),
            index_on_disk("ACCNO.NDX"), index_on_disk("REF.NDX")};
  }
  int add(const char* ref, long account, double amount) {
    d4blank_record();
    f4put_text(ref_f, ref);
    f4put_int(acc_f, account);
    f4put_double(net_f, amount);
    return d4add_record();
  }
  std::string walk_in(int index) {
    i4make_current(index);
    return walk();
  }
};

TEST_F(AppendGroupTest, AnAbandonedGroupLeavesTableAndIndexesAsTheyWere) {
  constexpr size_t kRecord = 27;  // the fixture's record length
  struct Case {
    const char* what;
    double second;     // the amount of the second of three appends
    bool disk_full;    // room for one more record only
    int error;         // reported by the second append, 0 for none
    const char* named; // in the error's detail
  } cases[] = {
      {"abandoned by choice", 6, false, 0, ""},
      {"a value too large for its field", 123456.78, false, int(E4::field_overflow), "NETRECD"},
      {"a full disk", 6, true, int(E4::write), "LEDGER.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Snapshot before = snapshot();
    std::optional<plaxon_test::FileSizeLimit> full;
    if (c.disk_full) full.emplace(before.table.size() + kRecord + kRecord / 2);
    ASSERT_EQ(d4group_begin(), r4success);
    ASSERT_EQ(add("E5", 500, 5), r4success);
    EXPECT_EQ(add("F6", 150, c.second) < 0, c.error != 0);
    if (c.error != 0) {
      ASSERT_EQ(reported().size(), 1u);
      EXPECT_EQ(reported()[0].number, c.error);
      EXPECT_NE(reported()[0].detail.find(c.named), std::string::npos) << reported()[0].detail;
      reported().clear();
    } else {
      EXPECT_EQ(add("G7", 50, 7), r4success);
    }
    EXPECT_EQ(d4group_abandon(), r4success);
    full.reset();
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(d4record_count(), 4);
    EXPECT_TRUE(d4at_end());
    EXPECT_EQ(walk_in(acc_), "B2,C3,A1,D4");
    EXPECT_EQ(walk_in(ref_), "A1,B2,C3,D4");
    EXPECT_TRUE(snapshot() == before) << "the files changed";
  }
  // The next append takes the first free record number.
  ASSERT_EQ(add("H8", 100, 8), r4success);
  EXPECT_EQ(d4record_number(), 5);
  EXPECT_EQ(walk_in(acc_), "B2,C3,H8,A1,D4");
  d4close_every();
  EXPECT_EQ(index_on_disk("ACCNO.NDX"), "2 3 5 4 1 ");
}

TEST_F(AppendGroupTest, ACommittedGroupStaysAndAnAbandonAfterItTakesNothing) {
  ASSERT_EQ(d4group_begin(), r4success);
  ASSERT_EQ(add("E5", 500, 5), r4success);
  ASSERT_EQ(add("F6", 150, 6), r4success);
  ASSERT_EQ(d4group_commit(), r4success);
  EXPECT_EQ(d4group_abandon(), r4success);
  EXPECT_EQ(d4record_count(), 6);
  EXPECT_EQ(walk_in(acc_), "B2,C3,F6,A1,D4,E5");
  EXPECT_TRUE(errors().empty());
}

TEST_F(AppendGroupTest, ALargeGroupThatSplitBlocksComesOutWhole) {
  // Enough appends to split leaves and grow the trees, written back to the
  // files midway, before the group is abandoned.
  const Snapshot before = snapshot();
  ASSERT_EQ(d4group_begin(), r4success);
  for (int i = 0; i < 700; ++i) {
    ASSERT_EQ(add(("N" + std::to_string(i)).c_str(), 1 + (i * 37) % 900, i), r4success);
    if (i == 350) {
      ASSERT_EQ(d4flush_all(), r4success);
    }
  }
  EXPECT_EQ(d4group_abandon(), r4success);
  EXPECT_TRUE(errors().empty());
  const Snapshot after = snapshot();
  EXPECT_EQ(after.table, before.table);
  EXPECT_EQ(after.acc_entries, before.acc_entries);
  EXPECT_EQ(after.ref_entries, before.ref_entries);
  EXPECT_EQ(walk_in(acc_), "B2,C3,A1,D4");
}

// An index found damaged while the group's keys come out is rebuilt from the
// table once it has been cut back.
TEST_F(AppendGroupTest, AnIndexDamagedOnTheWayIsRebuiltFromTheTable) {
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(add(("M" + std::to_string(i)).c_str(), 1 + i % 50, i), r4success);
  }
  ASSERT_EQ(i4rebuild(-1), r4success);
  d4close_every();
  std::vector<uint8_t> bad = file_bytes("ACCNO.NDX");
  bad[512] = 77;  // the first leaf counts more entries than a block holds
  write_bytes("ACCNO.NDX", bad);
  ASSERT_GE(d4open_table("LEDGER"), 0);
  acc_ = i4attach("ACCNO");
  ref_ = i4attach("REF");
  ASSERT_GE(acc_, 0);

  ASSERT_EQ(d4group_begin(), r4success);
  ASSERT_EQ(add("Z1", 1, 1), r4success);  // queued: the damage is not met yet
  EXPECT_EQ(d4group_abandon(), r4success);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(d4record_count(), 204);
  d4close_every();
  const std::string entries = index_on_disk("ACCNO.NDX");
  EXPECT_EQ(std::count(entries.begin(), entries.end(), ' '), 204) << entries;
  EXPECT_EQ(entries.find(" 205 "), std::string::npos);
}

}  // namespace
}  // namespace table_test
