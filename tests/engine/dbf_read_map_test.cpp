// Reads through the table file's mapping: the same bytes as the file holds,
// including bytes written after the mapping was made and bytes of a file that
// outgrew it; nothing past the length given; at most the budget of the file
// served, the rest (and long reads) left to the caller.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/dbf_read_map.h"
#include "tests/engine/ndx_fixture.h"

namespace {

using engine::DbfReadMap;

class ReadMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fd_ = ::open(dir_.file("T.DBF").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override { ::close(fd_); }
  void put(uint64_t at, const std::string& text) {
    ASSERT_EQ(::pwrite(fd_, text.data(), text.size(), off_t(at)), ssize_t(text.size()));
  }
  uint64_t size() const { return uint64_t(::lseek(fd_, 0, SEEK_END)); }
  // What the map gives for `n` bytes at `at`, or "(refused)".
  std::string via(DbfReadMap& map, uint64_t at, size_t n) {
    std::vector<uint8_t> out(n);
    if (!map.read(fd_, size(), at, out)) return "(refused)";
    return {out.begin(), out.end()};
  }
  ndx_test::ScratchDir dir_;
  int fd_ = -1;
};

TEST_F(ReadMapTest, ReadsWhatTheFileHoldsAfterEveryWriteAndGrowth) {
  DbfReadMap map;
  put(0, "header+record one|");
  EXPECT_EQ(via(map, 7, 10), "record one");
  put(7, "RECORD");
  EXPECT_EQ(via(map, 7, 10), "RECORD one");
  put(18, "record two|");
  EXPECT_EQ(via(map, 18, 10), "record two");
  // Far past the room the mapping left for growth.
  const uint64_t far = uint64_t(40) << 20;
  put(far, "record far");
  EXPECT_EQ(via(map, far, 10), "record far");
  EXPECT_EQ(via(map, 7, 6), "RECORD");
}

TEST_F(ReadMapTest, RefusesPastTheLengthGivenLongReadsAndChunksPastTheBudget) {
  DbfReadMap map(size_t(2) << 20);
  put(0, "0123456789");
  put(uint64_t(5) << 20, "five");
  std::vector<uint8_t> out(4);
  EXPECT_FALSE(map.read(fd_, 10, 8, out));  // bytes 8..11 of a 10-byte file
  EXPECT_EQ(via(map, 0, 10), "0123456789");
  EXPECT_EQ(via(map, 0, 8192), "(refused)");
  EXPECT_EQ(via(map, (uint64_t(1) << 20) + 3, 2), std::string(2, '\0'));  // second MiB: within the budget
  EXPECT_EQ(via(map, uint64_t(5) << 20, 4), "(refused)");                 // a third MiB: past it
  EXPECT_EQ(via(map, 2, 3), "234");                                      // touched ones still served
}

}  // namespace
