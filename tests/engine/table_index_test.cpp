// Attaching damaged index files: a clear error naming the file, no crash and
// no write to the damaged file.
#include <cstring>
#include <functional>

#include "tests/engine/table_fixture.h"

namespace table_test {
namespace {

class DamagedIndexTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    make_ledger({{"D4", 300, "", 4}, {"B2", 100, "", 2}, {"C3", 100, "", 3}, {"A1", 200, "", 1}});
    d4close_every();
    sound_ = file_bytes("ACCNO.NDX");
    ASSERT_GE(sound_.size(), 1024u);
  }
  std::vector<uint8_t> sound_;
};

struct IndexDamage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
  E4 error;
};

auto put32(size_t at, uint32_t v) {
  return [=](std::vector<uint8_t>& b) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
}
auto expression(const char* text) {
  return [=](std::vector<uint8_t>& b) {
    std::fill(b.begin() + 24, b.begin() + 512, 0);
    std::memcpy(b.data() + 24, text, std::strlen(text));
  };
}

TEST_F(DamagedIndexTest, EachDamageIsReportedNamingTheFileWithoutWriting) {
  const IndexDamage damages[] = {
      {"root block 0", put32(0, 0), E4::index_corrupt},
      {"root past the last block", put32(0, 99), E4::index_corrupt},
      {"block count past the file", put32(4, 5000), E4::index_corrupt},
      {"file cut inside the header", [](auto& b) { b.resize(100); }, E4::index_corrupt},
      {"empty file", [](auto& b) { b.clear(); }, E4::index_corrupt},
      {"garbage key expression", expression("ACC_NO+)*("), E4::expression},
      {"expression of an unknown field", expression("NOSUCH"), E4::expression},
      {"character expression in a numeric index", expression("CASHREF2"), E4::expression},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> bad = sound_;
    d.apply(bad);
    write_bytes("ACCNO.NDX", bad);
    ASSERT_GE(d4open_table("LEDGER"), 0);
    EXPECT_EQ(i4attach("ACCNO"), r4error);
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_EQ(reported()[0].number, int(d.error));
    EXPECT_NE(reported()[0].detail.find("ACCNO.NDX"), std::string::npos) << reported()[0].detail;
    reported().clear();
    // The table itself goes on working without it.
    EXPECT_GE(i4attach("REF"), 0);
    EXPECT_EQ(walk(), "A1,B2,C3,D4");
    d4close_every();
    EXPECT_EQ(file_bytes("ACCNO.NDX"), bad);
    EXPECT_TRUE(errors().empty());
  }
}

TEST_F(DamagedIndexTest, RecordNumberOutOfRangeInALeafIsReportedWhenMet) {
  // Block 1 is the root leaf, keys 100, 100, 200, 300; entries are 16 bytes
  // (8 + an 8-byte key), the record number 4 bytes into each.
  for (int entry : {2, 3}) {
    SCOPED_TRACE(entry);
    std::vector<uint8_t> bad = sound_;
    put32(512 + 4 + size_t(entry) * 16 + 4, 9999)(bad);
    write_bytes("ACCNO.NDX", bad);
    ASSERT_GE(d4open_table("LEDGER"), 0);
    ASSERT_GE(i4attach("ACCNO"), 0) << last_detail();
    // A walk meets the damage once and ends there, past the end.
    int shown = 0;
    for (d4first_record(); !d4at_end(); d4step(1)) ASSERT_LT(++shown, 10);
    EXPECT_EQ(shown, entry);
    EXPECT_EQ(errors(), std::vector<int>{int(E4::index_corrupt)});
    EXPECT_EQ(d4find_number(entry == 2 ? 200 : 300), r4error);
    EXPECT_TRUE(d4at_end());
    errors();
    d4close_every();
    EXPECT_EQ(file_bytes("ACCNO.NDX"), bad);
  }
}

}  // namespace
}  // namespace table_test
