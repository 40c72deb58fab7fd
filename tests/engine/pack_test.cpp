// Packing in place and by copy: the records kept, the indexes rebuilt, and
// what an interruption at any write leaves on disk.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/dbf_file.h"
#include "tests/engine/table_fixture.h"

namespace table_test {
namespace {

int g_acc_field = -1;
bool small_accounts() { return f4as_int(g_acc_field) < 250; }

class PackTest : public TableTest {
 protected:
  // Six records; B and E marked deleted.
  void make_marked() {
    make_ledger({{"F", 600, "", 6}, {"B", 200, "", 2}, {"D", 400, "", 4},
                 {"A", 100, "", 1}, {"E", 500, "", 5}, {"C", 300, "", 3}});
    for (long n : {2L, 5L}) {
      d4goto_record(n);
      d4set_deleted(true);
    }
    d4first_record();
    g_acc_field = acc_f;
  }
  std::string record_order() {
    const int previous = i4make_current(-1);
    std::string s = walk();
    i4make_current(previous);
    return s;
  }
};

TEST_F(PackTest, SqueezeRemovesMarkedRecordsAndRebuildsIndexes) {
  make_marked();
  ASSERT_EQ(d4squeeze(), r4success);
  EXPECT_EQ(d4record_count(), 4);
  EXPECT_EQ(record_order(), "F,D,A,C");
  i4make_current(acc_);
  EXPECT_EQ(walk(), "A,C,D,F");
  EXPECT_EQ(d4find_number(400), r4success);
  EXPECT_EQ(d4record_number(), 2);
  i4make_current(ref_);
  EXPECT_EQ(walk(), "A,C,D,F");
  // Nothing marked: the same records in the same order.
  ASSERT_EQ(d4squeeze(), r4success);
  EXPECT_EQ(record_order(), "F,D,A,C");
  EXPECT_FALSE(std::filesystem::exists("LEDGER.DBF.PACK"));
  EXPECT_TRUE(errors().empty());
  // The file is a sound table of the right length.
  d4close_every();
  EXPECT_EQ(std::filesystem::file_size("LEDGER.DBF"), 32u + 5 * 32 + 1 + 4 * 27 + 1);
}

TEST_F(PackTest, SqueezeCopyKeepsWhatTheFiltersKeepAndRemovesTheBackup) {
  make_marked();
  d4drop_filters();
  d4add_filter(small_accounts);
  ASSERT_EQ(d4squeeze_copy(), r4success);
  EXPECT_EQ(record_order(), "A");  // B is small but deleted
  d4drop_filters();
  append({"G", 700, "", 7});
  ASSERT_EQ(d4squeeze_copy(), r4success);
  EXPECT_EQ(record_order(), "A,G");
  i4make_current(acc_);
  EXPECT_EQ(walk(), "A,G");
  EXPECT_FALSE(std::filesystem::exists("LEDGER.BAK"));
  EXPECT_TRUE(errors().empty());
}

TEST_F(PackTest, FailedPackLeavesTableBufferAndFolderAsTheyWere) {
  make_marked();
  d4goto_record(3);
  const auto before = file_bytes("LEDGER.DBF");
  d4add_filter(small_accounts);
  // The new file of each way cannot be made: a folder stands under its name.
  const std::pair<int (*)(), const char*> packs[] = {{d4squeeze, "LEDGER.DBF.PACK"}, {d4squeeze_copy, "LEDGER.BAK"}};
  for (const auto& [pack, new_file] : packs) {
    SCOPED_TRACE(new_file);
    std::filesystem::create_directory(new_file);
    EXPECT_EQ(pack(), r4error);
    EXPECT_EQ(errors(), std::vector<int>{int(E4::create)});
    EXPECT_STREQ(f4as_text(ref_f), "D     ");
    d4step(1);  // the buffer is not written over record 3
    EXPECT_EQ(file_bytes("LEDGER.DBF"), before);
    std::filesystem::remove(new_file);
    EXPECT_FALSE(std::filesystem::exists("LEDGER.BAK"));
    EXPECT_FALSE(std::filesystem::exists("LEDGER.DBF.PACK"));
    d4goto_record(3);
  }
  EXPECT_EQ(record_order(), "F,B,D,A,E,C");
}

// Packs in a child process that is killed at its Nth write, sync, rename or
// removal, for every N until the pack runs through. Each time the table must
// open soundly as it was or as packed.
void kill_at_every_write(PackTest* test, bool by_copy, const std::string& before,
                         const std::string& after, std::function<std::string()> order) {
  int outcomes[2] = {0, 0};
  for (int stop_at = 1;; ++stop_at) {
    ASSERT_LT(stop_at, 400) << "the pack never finished";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      d4engine_start();
      d4open_table("LEDGER");
      i4attach("ACCNO");
      i4attach("REF");
      d4drop_filters();
      int writes = 0;
      engine::set_write_observer([&] {
        if (++writes == stop_at) ::raise(SIGKILL);
      });
      const int rc = by_copy ? d4squeeze_copy() : d4squeeze();
      ::_exit(rc == r4success ? 0 : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const bool finished = WIFEXITED(status);
    if (finished) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
    }

    ASSERT_GE(d4open_table("LEDGER"), 0) << "stopped at write " << stop_at;
    i4make_current(-1);
    const std::string now = order();
    EXPECT_TRUE(now == before || now == after) << "stopped at write " << stop_at << ": " << now;
    outcomes[now == after ? 1 : 0]++;
    EXPECT_TRUE(test->HasFailure() || reported().empty()) << "stopped at write " << stop_at;
    d4close_every();
    if (finished) break;
    // Put the table back as it was for the next round.
    if (now == after) {
      std::filesystem::copy_file("ORIG.DBF", "LEDGER.DBF",
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  EXPECT_GT(outcomes[0], 0);
  EXPECT_GT(outcomes[1], 0);
}

TEST_F(PackTest, InterruptedSqueezeLeavesTheTableAsItWasOrPacked) {
  make_marked();
  d4close_every();
  std::filesystem::copy_file("LEDGER.DBF", "ORIG.DBF");
  kill_at_every_write(this, false, "F,B,D,A,E,C", "F,D,A,C", [this] { return walk(); });
}

TEST_F(PackTest, InterruptedSqueezeCopyLeavesTheTableAsItWasOrPacked) {
  make_marked();
  d4close_every();
  std::filesystem::copy_file("LEDGER.DBF", "ORIG.DBF");
  kill_at_every_write(this, true, "F,B,D,A,E,C", "F,D,A,C", [this] { return walk(); });
  EXPECT_FALSE(std::filesystem::exists("LEDGER.BAK"));
}

}  // namespace
}  // namespace table_test
