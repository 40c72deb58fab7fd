// Creating and opening index files, and what a damaged file gives: a clear
// error naming the file, no crash, and not one byte written to it.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ndx.h"
#include "ndx_fixture.h"

namespace {

using engine::NdxFile;
using engine::NdxStatus;
using ndx_test::Entries;

TEST(NdxFileCreate, WritesTheHeaderAnEmptyRootAndReopens) {
  ndx_test::ScratchDir dir;
  const std::string path = dir.file("PLX32.NDX");
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(path, "CASHREF2", false, 6, false, &ndx).ok);
  ndx.reset();
  const auto bytes = ndx_test::read_bytes(path);
  ASSERT_EQ(bytes.size(), 1024u);
  // root 1, 2 blocks, key length 6, 31 keys a block, character, entry 16.
  const std::vector<uint8_t> head = {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 6, 0, 31, 0, 0, 0, 16, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 24), head);
  EXPECT_EQ(std::string(bytes.begin() + 24, bytes.begin() + 33), std::string("CASHREF2\0", 9));

  ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
  EXPECT_EQ(ndx->header().expression, "CASHREF2");
  EXPECT_EQ(ndx->header().keys_per_block, 31);
  EXPECT_FALSE(ndx->header().numeric);
  EXPECT_EQ(ndx->first(), 0u);
  EXPECT_TRUE(ndx->check(nullptr).ok);
}

TEST(NdxFileCreate, RefusesAnExistingFileUnlessAskedAndBadShapes) {
  ndx_test::ScratchDir dir;
  const std::string path = dir.file("X.NDX");
  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::create(path, "ACC_NO", true, 8, false, &ndx).ok);
  ASSERT_TRUE(ndx->insert(engine::ndx_number_key(1), 1).ok);
  ndx.reset();
  EXPECT_FALSE(NdxFile::create(path, "ACC_NO", true, 8, false, &ndx).ok);
  ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
  EXPECT_EQ(ndx->first(), 1u) << "the refused create left the file alone";
  ndx.reset();
  ASSERT_TRUE(NdxFile::create(path, "ACC_NO", true, 8, false, &ndx, true).ok);
  EXPECT_EQ(ndx->first(), 0u);

  struct Shape {
    const char* expression;
    bool numeric;
    int key_length;
  };
  for (const Shape& s : {Shape{"ACC_NO", true, 6}, Shape{"X", false, 0}, Shape{"X", false, 101}, Shape{"", false, 6},
                         Shape{"A\x01", false, 6}}) {
    EXPECT_FALSE(NdxFile::create(dir.file("Y.NDX"), s.expression, s.numeric, s.key_length, false, &ndx).ok)
        << s.expression << " " << s.key_length;
  }
}

// A sound three-level index to damage: 100-byte keys, four to a block.
std::string make_sound_index(const ndx_test::ScratchDir& dir) {
  const std::string path = dir.file("NAM21.NDX");
  std::unique_ptr<NdxFile> ndx;
  EXPECT_TRUE(NdxFile::create(path, "UPPER(ALLNAMES)", false, 100, false, &ndx).ok);
  Entries entries;
  for (uint32_t i = 1; i <= 60; ++i) {
    std::string s = "NAME" + std::to_string(1000 + i);
    s.resize(100, ' ');
    entries.emplace_back(ndx_test::text_key(s), i);
  }
  EXPECT_TRUE(ndx->rebuild(entries).ok);
  return path;
}

struct Damage {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> apply;
};

std::ostream& operator<<(std::ostream& os, const Damage& d) { return os << d.name; }

class NdxDamagedOpenTest : public ::testing::TestWithParam<Damage> {};

TEST_P(NdxDamagedOpenTest, OpenFailsNamingTheFileAndWritesNothing) {
  ndx_test::ScratchDir dir;
  const std::string path = make_sound_index(dir);
  auto bytes = ndx_test::read_bytes(path);
  GetParam().apply(bytes);
  ndx_test::write_bytes(path, bytes);

  std::unique_ptr<NdxFile> ndx;
  NdxStatus st = NdxFile::open(path, &ndx);
  EXPECT_FALSE(st.ok);
  EXPECT_EQ(ndx, nullptr);
  EXPECT_NE(st.message.find("NAM21.NDX"), std::string::npos) << st.message;
  EXPECT_EQ(ndx_test::read_bytes(path), bytes);
}

// The root of the sound index is its last block.
uint32_t root_of(const std::vector<uint8_t>& b) { return b[0] | b[1] << 8; }

INSTANTIATE_TEST_SUITE_P(
    Header, NdxDamagedOpenTest,
    ::testing::Values(
        Damage{"root_zero", [](auto& b) { ndx_test::put32(b, 0, 0); }},
        Damage{"root_beyond_block_count", [](auto& b) { ndx_test::put32(b, 0, 5000); }},
        Damage{"block_count_beyond_file", [](auto& b) { ndx_test::put32(b, 4, 5000); }},
        Damage{"key_length_zero", [](auto& b) { b[12] = 0; b[13] = 0; }},
        Damage{"key_length_too_long_for_a_block", [](auto& b) { b[12] = 0x2c; b[13] = 1; b[18] = 0x34; b[19] = 1; }},
        Damage{"entry_size_wrong", [](auto& b) { b[18] = 12; }},
        Damage{"keys_per_block_too_many", [](auto& b) { b[14] = 200; }},
        Damage{"key_type_unknown", [](auto& b) { b[16] = 7; }},
        Damage{"expression_garbage_bytes", [](auto& b) { b[24] = 0x01; b[25] = 0xff; }},
        Damage{"expression_empty", [](auto& b) { b[24] = 0; }},
        Damage{"expression_without_end", [](auto& b) { std::fill(b.begin() + 24, b.begin() + 512, 'A'); }},
        Damage{"truncated_file", [](auto& b) { b.resize(b.size() - 700); }},
        Damage{"shorter_than_a_header", [](auto& b) { b.resize(100); }},
        Damage{"empty_file", [](auto& b) { b.clear(); }},
        Damage{"root_count_too_large", [](auto& b) { ndx_test::put32(b, 512 * root_of(b), 99); }},
        Damage{"root_child_beyond_file", [](auto& b) { ndx_test::put32(b, 512 * root_of(b) + 4, 4000); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Damage below the root shows when it is reached: the walk, the checker
// and a change report it; the change writes nothing, and further changes
// are refused until the index is rebuilt. Block 1 is the first leaf.
class NdxDamagedLeafTest : public ::testing::TestWithParam<Damage> {
 protected:
  // The sound index with this test's damage, opened; `bytes_` is the file.
  void SetUp() override {
    path_ = make_sound_index(dir_);
    bytes_ = ndx_test::read_bytes(path_);
    GetParam().apply(bytes_);
    ndx_test::write_bytes(path_, bytes_);
    ASSERT_TRUE(NdxFile::open(path_, &ndx_).ok);
  }
  ndx_test::ScratchDir dir_;
  std::string path_;
  std::vector<uint8_t> bytes_;
  std::unique_ptr<NdxFile> ndx_;
};

TEST_P(NdxDamagedLeafTest, IsReportedWhenReachedAndNeverWritten) {
  const std::string& path = path_;
  const std::vector<uint8_t>& bytes = bytes_;
  std::unique_ptr<NdxFile>& ndx = ndx_;
  NdxStatus st = ndx->check(nullptr);
  EXPECT_FALSE(st.ok);
  EXPECT_NE(st.message.find("NAM21.NDX"), std::string::npos) << st.message;

  EXPECT_EQ(ndx->first(), 0u);
  st = ndx->take_error();
  EXPECT_FALSE(st.ok);
  EXPECT_NE(st.message.find("NAM21.NDX"), std::string::npos) << st.message;
  EXPECT_TRUE(ndx->take_error().ok) << "reading the error clears it";

  // A change reports it: at once, or (an append, queued) when it goes into
  // the tree at the flush.
  std::string low(100, ' ');
  low[0] = 'A';
  NdxStatus changed = ndx->insert(ndx_test::text_key(low), 99);
  if (changed.ok) changed = ndx->flush();
  EXPECT_FALSE(changed.ok);
  std::string high(100, ' ');
  high[0] = 'Z';
  EXPECT_FALSE(ndx->insert(ndx_test::text_key(high), 98).ok) << "refused once damage is known";
  EXPECT_EQ(ndx_test::read_bytes(path), bytes);

  // A rebuild is the cure.
  ASSERT_TRUE(ndx->rebuild({{ndx_test::text_key(low), 1}}).ok);
  EXPECT_TRUE(ndx->check(nullptr).ok);
  EXPECT_TRUE(ndx->insert(ndx_test::text_key(high), 2).ok);
}

// Appends enough to go into the tree by a rebuild meet the damage when they
// go in (at the flush): it is reported, nothing is written, and the index
// refuses changes until rebuilt.
TEST_P(NdxDamagedLeafTest, ManyAppendsMeetItWhenTheyGoInAndWriteNothing) {
  std::unique_ptr<NdxFile>& ndx = ndx_;
  for (uint32_t i = 0; i < 3000; ++i) {
    std::string s = "NEW" + std::to_string(100000 + i);
    s.resize(100, ' ');
    ASSERT_TRUE(ndx->insert(ndx_test::text_key(s), 1000 + i).ok) << i;
  }
  const NdxStatus st = ndx->flush();
  EXPECT_FALSE(st.ok);
  EXPECT_NE(st.message.find("NAM21.NDX"), std::string::npos) << st.message;
  std::string more(100, ' ');
  more[0] = 'Q';
  EXPECT_FALSE(ndx->insert(ndx_test::text_key(more), 9000).ok);
  ndx.reset();
  EXPECT_EQ(ndx_test::read_bytes(path_), bytes_);
}

INSTANTIATE_TEST_SUITE_P(
    Leaf, NdxDamagedLeafTest,
    ::testing::Values(
        Damage{"count_too_large", [](auto& b) { ndx_test::put32(b, 512, 77); }},
        // An insert once went into such a leaf, wrote it, and then reported failure.
        Damage{"record_zero", [](auto& b) { ndx_test::put32(b, 512 + 4 + 4, 0); }},
        Damage{"keys_out_of_order", [](auto& b) { b[512 + 4 + 8] = 'Z'; }},
        Damage{"child_in_a_leaf", [](auto& b) { ndx_test::put32(b, 512 + 4 + 108, 2); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NdxDamagedTree, AChildPointingBackUpIsCaughtNotFollowedForever) {
  ndx_test::ScratchDir dir;
  const std::string path = make_sound_index(dir);
  auto bytes = ndx_test::read_bytes(path);
  const uint32_t root = root_of(bytes);
  ndx_test::put32(bytes, 512 * root + 4, root);
  ndx_test::write_bytes(path, bytes);

  std::unique_ptr<NdxFile> ndx;
  ASSERT_TRUE(NdxFile::open(path, &ndx).ok);
  EXPECT_FALSE(ndx->check(nullptr).ok);
  EXPECT_EQ(ndx->first(), 0u);
  EXPECT_FALSE(ndx->take_error().ok);
  bool exact = true;
  EXPECT_EQ(ndx->seek(ndx_test::text_key("A"), &exact), 0u);
  EXPECT_FALSE(exact);
  EXPECT_FALSE(ndx->take_error().ok);
  EXPECT_EQ(ndx_test::read_bytes(path), bytes);
}

}  // namespace
