// The whole-file lock seen from a second program (a forked child).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "engine/file_lock.h"
#include "tests/engine/table_fixture.h"

namespace table_test {
namespace {

// Runs `body` in a child process with a fresh engine; returns its exit code.
int in_child(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    d4engine_start();
    e4set_error_hook(catch_error);
    reported().clear();
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// 0 when the open worked, 1 on the lock error naming the table, 2 otherwise.
int child_open(bool locked) {
  const int t = locked ? d4open_table("LEDGER") : d4open_table_unlocked("LEDGER");
  if (t >= 0 && reported().empty()) return 0;
  if (reported().size() == 1 && reported()[0].number == int(E4::lock) &&
      reported()[0].detail == "LEDGER.DBF")
    return 1;
  return 2;
}

class LockTest : public TableTest {};

TEST_F(LockTest, SecondProgramGetsTheLockErrorUntilTheTableCloses) {
  make_ledger({{"A", 1, "", 1}}, false);
  EXPECT_EQ(in_child([] { return child_open(true); }), 1);
  EXPECT_EQ(in_child([] { return child_open(false); }), 0);
  d4close_every();
  EXPECT_EQ(in_child([] { return child_open(true); }), 0);
}

TEST_F(LockTest, AttachedIndexesAreLockedWithTheirTable) {
  make_ledger({{"A", 1, "", 1}}, true);
  auto index_busy = [] {
    engine::FileLock probe;
    return probe.acquire("REF.NDX") == engine::FileLock::Result::busy ? 1 : 0;
  };
  EXPECT_EQ(in_child(index_busy), 1);
  d4close_every();
  EXPECT_EQ(in_child(index_busy), 0);
}

// A checker in the same program opens and closes the table and index files on
// their own descriptors: the locks must stay.
TEST_F(LockTest, OpeningAndClosingTheFilesElsewhereInTheProgramKeepsTheLocks) {
  make_ledger({{"A", 1, "", 1}}, true);
  for (const char* path : {"LEDGER.DBF", "REF.NDX", "ACCNO.NDX"}) {
    const int fd = ::open(path, O_RDONLY);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
  }
  EXPECT_EQ(in_child([] { return child_open(true); }), 1);
  EXPECT_EQ(in_child([] {
              engine::FileLock probe;
              return probe.acquire("REF.NDX") == engine::FileLock::Result::busy ? 1 : 0;
            }),
            1);
}

// A rebuild writes an index anew and renames it into place: the lock moves
// to the new file, whether the rebuild was asked for or made by many appends
// going into the tree at once.
TEST_F(LockTest, AnIndexWrittenAnewStaysLocked) {
  make_ledger({{"A", 1, "", 1}}, true);
  // The probe starts no engine in the child: closing the tables it inherits
  // would cut the file that this program appends to through a mapping.
  auto index_busy = [] {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      engine::FileLock probe;
      ::_exit(probe.acquire("ACCNO.NDX") == engine::FileLock::Result::busy ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
  };
  ASSERT_EQ(i4rebuild(-1), r4success);
  EXPECT_EQ(index_busy(), 1) << "after a reindex";
  for (int i = 0; i < 3000; ++i) append({"B", 1 + i % 900, "", 1});
  ASSERT_EQ(d4flush_all(), r4success);
  EXPECT_EQ(index_busy(), 1) << "after appends went in by a rebuild";
  // Appends that a walk puts into the tree leave nothing for the flush to
  // write; the lock moves all the same.
  for (int i = 0; i < 30000; ++i) append({"C", 1 + i % 900, "", 1});
  i4make_current(acc_);
  ASSERT_EQ(d4first_record(), r4success);
  ASSERT_EQ(d4flush_all(), r4success);
  EXPECT_EQ(index_busy(), 1) << "after a walk put appends in by a rebuild";
  EXPECT_TRUE(errors().empty());
}

TEST_F(LockTest, UnlockedOpenTakesNoLockAndAPackedTableStaysLocked) {
  make_ledger({{"A", 1, "", 1}, {"B", 2, "", 2}}, false);
  d4close_every();
  ASSERT_GE(d4open_table_unlocked("LEDGER"), 0);
  EXPECT_EQ(in_child([] { return child_open(true); }), 0);
  d4close_every();

  ASSERT_GE(d4open_table("LEDGER"), 0);
  d4goto_record(1);
  d4set_deleted(true);
  ASSERT_EQ(d4squeeze(), r4success);
  EXPECT_EQ(in_child([] { return child_open(true); }), 1);
}

// A table opened first without its lock takes it, with its indexes' locks,
// when the program opens it again with d4open_table.
TEST_F(LockTest, ReopeningAnUnlockedTableWithTheLockTakesIt) {
  make_ledger({{"A", 1, "", 1}}, true);
  d4close_every();
  ASSERT_GE(d4open_table_unlocked("LEDGER"), 0);
  ASSERT_GE(i4attach("REF"), 0);
  EXPECT_EQ(in_child([] { return child_open(true); }), 0);
  ASSERT_GE(d4open_table("LEDGER"), 0);
  EXPECT_EQ(in_child([] { return child_open(true); }), 1);
  EXPECT_EQ(in_child([] {
              engine::FileLock probe;
              return probe.acquire("REF.NDX") == engine::FileLock::Result::busy ? 1 : 0;
            }),
            1);
  EXPECT_TRUE(reported().empty());
}

}  // namespace
}  // namespace table_test
