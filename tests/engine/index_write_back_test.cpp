// Index blocks written back: changes wait in memory until a flush, a close,
// a pack or a rebuild (or until many have gathered), then go in block order.
// A killed program leaves its table whole and each index a sound tree as it
// was at the last write-back, which a rebuild brings up to date.
#include <string>

#include "engine/ndx.h"
#include "engine/ndx_workers.h"
#include "tests/engine/ndx_fixture.h"
#include "tests/engine/table_fixture.h"

namespace table_test {
namespace {

// NAME.NDX as a separate reader of the file finds it: its entries, or -1 when
// it is not a sound tree.
long entries_on_disk(const std::string& path) {
  std::unique_ptr<engine::NdxFile> ndx;
  if (!engine::NdxFile::open(path, &ndx).ok) return -1;
  ndx_test::Entries entries;
  if (!ndx->check(&entries).ok) return -1;
  return long(entries.size());
}

std::string ref_of(int i) { return "R" + std::to_string(10000 + i); }

class WriteBackTest : public TableTest {
 protected:
  void append_many(int from, int to) {
    for (int i = from; i < to; ++i) append({ref_of(i).c_str(), 1 + (i * 37) % 50, "", double(i)});
  }
  // A ledger of 2000 records whose two indexes hold only the first 300
  // (the rest appended with no index open), everything closed.
  void make_indexes_behind() {
    make_ledger({}, true);
    append_many(0, 300);
    d4close_every();
    ASSERT_GE(d4open_table("LEDGER"), 0);
    append_many(300, 2000);
    d4close_every();
  }
};

TEST_F(WriteBackTest, AppendsReachTheIndexFilesAtAFlushAndAFlushWithNothingToDoWritesNothing) {
  make_ledger({}, true);
  ASSERT_EQ(d4flush_all(), r4success);
  const auto ref_before = file_bytes("REF.NDX");
  const auto acc_before = file_bytes("ACCNO.NDX");
  append_many(0, 300);
  EXPECT_EQ(file_bytes("REF.NDX"), ref_before);
  EXPECT_EQ(file_bytes("ACCNO.NDX"), acc_before);

  EXPECT_EQ(d4flush_all(), r4success);
  EXPECT_EQ(entries_on_disk("REF.NDX"), 300);
  EXPECT_EQ(entries_on_disk("ACCNO.NDX"), 300);
  const auto flushed = file_bytes("ACCNO.NDX");
  EXPECT_EQ(d4flush_all(), r4success);
  EXPECT_EQ(file_bytes("ACCNO.NDX"), flushed);

  // The engine goes on from what it holds: more appends, then a walk.
  append_many(300, 310);
  i4make_current(acc_);
  long seen = 0;
  for (int rc = d4first_record(); rc == r4success && !d4at_end(); rc = d4step(1)) ++seen;
  EXPECT_EQ(seen, 310);
  EXPECT_TRUE(errors().empty());
  d4close_every();
  EXPECT_EQ(entries_on_disk("REF.NDX"), 310);
  EXPECT_EQ(entries_on_disk("ACCNO.NDX"), 310);
}

TEST_F(WriteBackTest, AKilledProgramLeavesTheTableWholeAndIndexesThatARebuildBringsUpToDate) {
  make_ledger({}, true);
  append_many(0, 5);
  d4close_every();
  killed_child([this] {
    d4open_table("LEDGER");
    i4attach("ACCNO");
    i4attach("REF");
    append_many(5, 100);
    d4flush_all();
    append_many(100, 200);
  });
  EXPECT_EQ(entries_on_disk("REF.NDX"), 100);
  EXPECT_EQ(entries_on_disk("ACCNO.NDX"), 100);

  ASSERT_GE(d4open_table("LEDGER"), 0);
  EXPECT_EQ(d4record_count(), 200);
  EXPECT_TRUE(errors().empty());  // the room the appends made ahead is cut away
  ASSERT_GE(i4attach("ACCNO"), 0);
  ASSERT_GE(i4attach("REF"), 0);
  ASSERT_EQ(i4rebuild(-1), r4success);
  EXPECT_TRUE(errors().empty());
  d4close_every();
  EXPECT_EQ(entries_on_disk("REF.NDX"), 200);
  EXPECT_EQ(entries_on_disk("ACCNO.NDX"), 200);
}

// A rebuild stopped at any write, sync or rename leaves each index file the
// whole old tree or the whole new one: it opens, and is a sound tree with
// either the entries it had or all of them. (The index was behind its table
// before: the old tree has 300 entries, the new one 2000.) The stray copy
// a stopped rebuild leaves beside it is written over by the next.
TEST_F(WriteBackTest, ARebuildStoppedAtAnyWriteLeavesEachIndexWholeOldOrNew) {
  make_indexes_behind();
  const auto ref_before = file_bytes("REF.NDX");
  const auto acc_before = file_bytes("ACCNO.NDX");
  // On one thread, and with the keys, the sort and the leaves shared among
  // threads (parts of a few entries here, as a large table's are of many).
  for (const size_t least_each : {size_t(0), size_t(16)}) {
    SCOPED_TRACE(least_each ? "threads" : "one thread");
    int one_of_each = 0;
    int stop = 1;
    for (;; ++stop) {
      SCOPED_TRACE("stopped at write " + std::to_string(stop));
      write_bytes("REF.NDX", ref_before);
      write_bytes("ACCNO.NDX", acc_before);
      std::filesystem::remove("finished");
      killed_child(
          [least_each] {
            engine::ndx_set_worker_limit(least_each ? 4 : 1, least_each);
            d4open_table("LEDGER");
            i4attach("ACCNO");
            i4attach("REF");
            i4rebuild(-1);
            std::ofstream("finished");
          },
          stop);
      const bool finished = std::filesystem::exists("finished");
      for (const char* index : {"REF.NDX", "ACCNO.NDX"}) {
        const long entries = entries_on_disk(index);
        EXPECT_TRUE(entries == 300 || entries == 2000) << index << ": " << entries;
      }
      if (entries_on_disk("REF.NDX") != entries_on_disk("ACCNO.NDX")) ++one_of_each;
      ASSERT_GE(d4open_table("LEDGER"), 0);
      EXPECT_GE(i4attach("ACCNO"), 0);
      EXPECT_GE(i4attach("REF"), 0);
      EXPECT_TRUE(errors().empty());
      d4close_every();
      if (finished) break;
    }
    EXPECT_GT(stop, 8);  // every write of both rebuilds was a stopping place
    // The new files go into place one after the other, once both are on the
    // disk: a stop between the renames leaves one index new, the other old.
    EXPECT_GT(one_of_each, 0);
    EXPECT_EQ(entries_on_disk("REF.NDX"), 2000);
    EXPECT_EQ(entries_on_disk("ACCNO.NDX"), 2000);
  }
}

// A reindex whose new file for one index cannot be made (something else
// stands in its place) still puts the others' new files in place, and says
// which failed; that index keeps its whole old tree.
TEST_F(WriteBackTest, AReindexThatCannotMakeOneNewFileStillRebuildsTheOthers) {
  make_indexes_behind();
  std::filesystem::create_directory("ACCNO.NDX.NEW");
  ASSERT_GE(d4open_table("LEDGER"), 0);
  ASSERT_GE(i4attach("ACCNO"), 0);
  ASSERT_GE(i4attach("REF"), 0);
  EXPECT_EQ(i4rebuild(-1), r4error);
  EXPECT_NE(last_detail().find("ACCNO.NDX.NEW"), std::string::npos) << last_detail();
  errors();
  d4close_every();
  errors();
  EXPECT_EQ(entries_on_disk("REF.NDX"), 2000);
  EXPECT_EQ(entries_on_disk("ACCNO.NDX"), 300);
}

// Many appends go into an index by a rebuild of its tree, merged in among
// its entries: a flush stopped at any of its writes or renames leaves each
// index file the whole tree of the last flush or the whole new one.
TEST_F(WriteBackTest, AppendsGoingInByARebuildStoppedAtAnyWriteLeaveEachIndexWholeOldOrNew) {
  make_ledger({}, true);
  append_many(0, 300);
  d4close_every();
  const auto table_before = file_bytes("LEDGER.DBF");
  const auto ref_before = file_bytes("REF.NDX");
  const auto acc_before = file_bytes("ACCNO.NDX");
  int stop = 1;
  for (;; ++stop) {
    SCOPED_TRACE("stopped at write " + std::to_string(stop) + " of the flush");
    write_bytes("LEDGER.DBF", table_before);
    write_bytes("REF.NDX", ref_before);
    write_bytes("ACCNO.NDX", acc_before);
    killed_child([this, stop] {
      d4open_table("LEDGER");
      i4attach("ACCNO");
      i4attach("REF");
      append_many(300, 3000);  // queued: far more than an eighth of the trees
      int writes = 0;
      engine::set_write_observer([&] {
        if (++writes == stop) ::raise(SIGKILL);
      });
      if (d4flush_all() == r4success) std::ofstream("finished");
    });
    const bool finished = std::filesystem::exists("finished");
    for (const char* index : {"REF.NDX", "ACCNO.NDX"}) {
      const long entries = entries_on_disk(index);
      EXPECT_TRUE(entries == 300 || entries == 3000) << index << ": " << entries;
    }
    if (finished) break;
  }
  EXPECT_GT(stop, 6);  // the table's writes and each index's blocks, header and rename
  EXPECT_EQ(entries_on_disk("REF.NDX"), 3000);
  EXPECT_EQ(entries_on_disk("ACCNO.NDX"), 3000);
}

// A rebuild whose new file cannot even be made (something else stands in
// its place) leaves the index file as it was; what the index held in memory
// (queued appends among it) is not in it, so further changes are refused,
// naming the cause, until a reindex succeeds.
TEST_F(WriteBackTest, ARebuildThatCannotMakeItsNewFileRefusesChangesUntilAReindex) {
  make_ledger({}, true);
  append_many(0, 300);
  ASSERT_EQ(d4flush_all(), r4success);
  std::filesystem::create_directory("ACCNO.NDX.NEW");
  append_many(300, 3000);  // these go in by a rebuild at the flush
  EXPECT_EQ(d4flush_all(), r4error);
  errors();
  d4blank_record();
  f4put_text(f4ref("CASHREF2"), "R99999");
  f4put_int(f4ref("ACC_NO"), 1);
  EXPECT_EQ(d4add_record(), r4error) << "the appends that did not go in are lost from the index";
  ASSERT_FALSE(reported().empty());
  EXPECT_NE(reported().back().detail.find("ACCNO.NDX.NEW"), std::string::npos) << reported().back().detail;
  errors();
  d4flush_all();
  errors();
  EXPECT_EQ(entries_on_disk("ACCNO.NDX"), 300);

  std::filesystem::remove("ACCNO.NDX.NEW");
  ASSERT_EQ(i4rebuild(-1), r4success);
  EXPECT_TRUE(errors().empty());
  const long records = d4record_count();
  EXPECT_GE(records, 3000);
  d4close_every();
  EXPECT_EQ(entries_on_disk("ACCNO.NDX"), records);
  EXPECT_EQ(entries_on_disk("REF.NDX"), records);
}

// An append to a table whose index is damaged below its root succeeds (the
// record is in the table; its key waits to go into the index); the damage is
// reported, naming the index, when the key goes in at the flush, and the
// index is not written. Further changes to it are refused until a reindex.
TEST_F(WriteBackTest, DamageMetByQueuedAppendsIsReportedAtTheFlushAndNothingIsWritten) {
  make_ledger({}, true);
  append_many(0, 200);
  ASSERT_EQ(i4rebuild(-1), r4success);  // leaves from block 1, the root last
  d4close_every();
  std::vector<uint8_t> bad = file_bytes("ACCNO.NDX");
  bad[512] = 77;  // the first leaf counts more entries than a block holds
  write_bytes("ACCNO.NDX", bad);

  ASSERT_GE(d4open_table("LEDGER"), 0);
  ASSERT_GE(i4attach("ACCNO"), 0) << last_detail();
  ASSERT_GE(i4attach("REF"), 0);
  auto add = [](const char* ref, int account) {
    d4blank_record();
    f4put_text(f4ref("CASHREF2"), ref);
    f4put_int(f4ref("ACC_NO"), account);
    return d4add_record();
  };
  EXPECT_EQ(add("R99999", 1), r4success);  // account 1: the first leaf's
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(d4flush_all(), r4error);
  ASSERT_FALSE(reported().empty());
  EXPECT_EQ(reported()[0].number, int(E4::index_corrupt));
  EXPECT_NE(reported()[0].detail.find("ACCNO.NDX"), std::string::npos) << reported()[0].detail;
  errors();
  EXPECT_EQ(add("R99998", 2), r4error);
  EXPECT_EQ(errors(), std::vector<int>{int(E4::index_corrupt)});
  d4close_every();
  errors();
  EXPECT_EQ(file_bytes("ACCNO.NDX"), bad);
  EXPECT_EQ(entries_on_disk("REF.NDX"), 202);
}

// More changes than are held back are written without a flush, and what is
// on disk is a whole tree at every such point: changed blocks past their
// limit (records falling, so that none is an append), and appends past the
// queue's. Long keys (four to a block) in scattered order touch blocks all
// over the tree.
struct HeldBack {
  const char* name;
  uint32_t count;
  bool appends;
};

std::ostream& operator<<(std::ostream& os, const HeldBack& c) { return os << c.name; }

class IndexHeldBackTest : public ::testing::TestWithParam<HeldBack> {};

TEST_P(IndexHeldBackTest, MoreThanIsHeldBackIsWrittenWithoutAFlushAsWholeTrees) {
  const HeldBack& c = GetParam();
  ndx_test::ScratchDir dir;
  const std::string path = dir.file("MANY.NDX");
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::unique_ptr<engine::NdxFile> ndx;
    if (!engine::NdxFile::create(path, "REF", false, 100, false, &ndx).ok) ::_exit(2);
    for (uint32_t i = 1; i <= c.count; ++i) {
      const std::string key = std::to_string(1000000 + (i * 7919) % c.count);
      if (!ndx->insert(ndx_test::text_key(key), c.appends ? i : c.count + 1 - i).ok) ::_exit(3);
    }
    ::raise(SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const long on_disk = entries_on_disk(path);
  EXPECT_GT(on_disk, 0);
  EXPECT_LT(on_disk, long(c.count));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, IndexHeldBackTest,
    ::testing::Values(HeldBack{"changed_blocks", uint32_t(engine::kNdxDirtyLimit) * 5, false},
                      HeldBack{"queued_appends", uint32_t(engine::kNdxQueueBytes / (100 + 4)) * 5 / 4, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace table_test
