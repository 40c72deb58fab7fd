// Reads through the table file's mapping: the same bytes as the file holds,
// including bytes written after the mapping was made and bytes of a file that
// outgrew it, long reads and reads far apart; nothing past the length given.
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

TEST_F(ReadMapTest, RefusesPastTheLengthGivenAndServesLongAndDistantReads) {
  DbfReadMap map;
  put(0, "0123456789");
  std::vector<uint8_t> out(4);
  EXPECT_FALSE(map.read(fd_, 10, 8, out));  // bytes 8..11 of a 10-byte file
  EXPECT_FALSE(map.read(fd_, 10, ~uint64_t(0) - 1, out));  // an offset that wraps
  EXPECT_EQ(via(map, 0, 10), "0123456789");
  // A long read, and reads many megabytes apart: all from the one mapping.
  const std::string block(20000, 'b');
  put(uint64_t(70) << 20, block);
  EXPECT_EQ(via(map, uint64_t(70) << 20, block.size()), block);
  EXPECT_EQ(via(map, uint64_t(35) << 20, 3), std::string(3, '\0'));
  EXPECT_EQ(via(map, 2, 3), "234");
  // A record that straddles a page boundary of the mapping.
  put(4096 - 3, "across");
  EXPECT_EQ(via(map, 4096 - 3, 6), "across");
}

TEST_F(ReadMapTest, AFileCutShortIsReadOnlyWithinItsNewLength) {
  DbfReadMap map;
  put(0, std::string(10000, 'x'));
  EXPECT_EQ(via(map, 9000, 4), "xxxx");
  ASSERT_EQ(::ftruncate(fd_, 100), 0);
  std::vector<uint8_t> out(4);
  EXPECT_FALSE(map.read(fd_, 100, 9000, out));  // the page past the end is never touched
  EXPECT_EQ(via(map, 96, 4), "xxxx");
}

}  // namespace
