// Reading a table file ahead: records read one after another come from one
// read of the file and hold its bytes; a read that does not follow on, or
// passes the end, is left to the caller; after forget() the file's new
// bytes are read.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/dbf_read_ahead.h"
#include "tests/engine/ndx_fixture.h"

namespace {

using engine::DbfReadAhead;

class ReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fd_ = ::open(dir_.file("T.DBF").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd_, 0);
    // 10,000 records of 10 bytes: "r0000000n" and a line end.
    std::string bytes;
    for (int i = 0; i < kRecords; ++i) {
      char record[16];
      std::snprintf(record, sizeof record, "r%08d\n", i);
      bytes += record;
    }
    ASSERT_EQ(::pwrite(fd_, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
  }
  void TearDown() override { ::close(fd_); }

  // Record `i` as read ahead, or "(left)".
  std::string record(DbfReadAhead& ahead, int i) {
    std::vector<uint8_t> out(10);
    if (!ahead.read(fd_, kRecords * 10, uint64_t(i) * 10, out)) return "(left)";
    return {out.begin(), out.end()};
  }
  static std::string expected(int i) {
    char record[16];
    std::snprintf(record, sizeof record, "r%08d\n", i);
    return record;
  }

  static constexpr int kRecords = 10'000;
  ndx_test::ScratchDir dir_;
  int fd_ = -1;
};

TEST_F(ReadAheadTest, RecordsInOrderComeFromWhatWasReadAhead) {
  DbfReadAhead ahead;
  EXPECT_EQ(record(ahead, 0), "(left)");  // nothing to follow yet
  int served = 0;
  for (int i = 1; i < kRecords; ++i) {
    const std::string got = record(ahead, i);
    if (got == "(left)") continue;
    EXPECT_EQ(got, expected(i)) << i;
    ++served;
  }
  EXPECT_EQ(served, kRecords - 1);
  // Back inside what was read last, in any order.
  EXPECT_EQ(record(ahead, kRecords - 3), expected(kRecords - 3));
  // Past the end: left to the caller.
  std::vector<uint8_t> out(10);
  EXPECT_FALSE(ahead.read(fd_, kRecords * 10, uint64_t(kRecords) * 10, out));
}

TEST_F(ReadAheadTest, AJumpIsLeftToTheCallerAndForgetReadsTheFileAgain) {
  DbfReadAhead ahead;
  record(ahead, 0);
  EXPECT_EQ(record(ahead, 1), expected(1));
  EXPECT_EQ(record(ahead, 9000), "(left)");  // no read ahead reaches so far
  ASSERT_EQ(::pwrite(fd_, "changed!!\n", 10, 20), 10);
  EXPECT_EQ(record(ahead, 2), expected(2));  // still what was read ahead
  ahead.forget();
  EXPECT_EQ(record(ahead, 1), "(left)");
  EXPECT_EQ(record(ahead, 2), "changed!!\n");
}

}  // namespace
