// Several fields read in one call against the same fields read one by one:
// a NUL and a bad handle. Every stored shape of a number is read against the
// single reads and the scan's in stored_number_test.cpp.
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tests/engine/table_fixture.h"

namespace table_test {
namespace {

class FieldBatchTest : public TableTest {
 protected:
  // NUMS.DBF: numbers of several widths and decimals (ONE right after the
  // deletion flag, BIG wider than a word), and fields of the other types.
  void make_numbers(int records) {
    ASSERT_EQ(d4create_table("NUMS", {{"ONE", 'N', 1, 0},
                                      {"AMOUNT", 'N', 8, 2},
                                      {"BIG", 'N', 10, 2},
                                      {"THREE", 'N', 5, 3},
                                      {"COUNT", 'N', 3, 0},
                                      {"TXT", 'C', 8, 0},
                                      {"DAY", 'D', 8, 0},
                                      {"FLAG", 'L', 1, 0}}),
              r4success);
    ASSERT_GE(d4open_table("NUMS"), 0);
    for (int i = 0; i < records; ++i) {
      d4blank_record();
      ASSERT_EQ(d4add_record(), r4success);
    }
    d4close_every();
  }
  // Puts `text` (cut or padded to the width) into field `field` (0-based)
  // of record `recno` in the file, as another program might have.
  void store_raw(long recno, int field, std::string text) {
    static constexpr int kOffsets[] = {1, 2, 10, 20, 25, 28, 36, 44};
    static constexpr int kWidths[] = {1, 8, 10, 5, 3, 8, 8, 1};
    text.resize(size_t(kWidths[field]), ' ');
    auto bytes = file_bytes("NUMS.DBF");
    const size_t header = size_t(bytes[8]) | size_t(bytes[9]) << 8;
    const size_t record = size_t(bytes[10]) | size_t(bytes[11]) << 8;
    std::memcpy(bytes.data() + header + size_t(recno - 1) * record + size_t(kOffsets[field]),
                text.data(), text.size());
    write_bytes("NUMS.DBF", bytes);
  }
  std::array<int, 8> open_numbers() {
    EXPECT_GE(d4open_table("NUMS"), 0);
    std::array<int, 8> f{};
    const char* names[] = {"ONE", "AMOUNT", "BIG", "THREE", "COUNT", "TXT", "DAY", "FLAG"};
    for (size_t i = 0; i < f.size(); ++i) f[i] = f4ref(names[i]);
    return f;
  }
  // Every field of the current record, in one call and one by one.
  static void expect_same_as_single(const std::array<int, 8>& fields, const std::string& what) {
    std::array<double, 8> values{};
    f4as_doubles(fields, values);
    std::array<std::string_view, 8> views{};
    f4as_views(fields, views);
    for (size_t i = 0; i < fields.size(); ++i) {
      const double single = f4as_double(fields[i]);
      EXPECT_EQ(std::memcmp(&values[i], &single, sizeof single), 0)
          << what << ": field " << i << " reads " << values[i] << " for " << single;
      EXPECT_EQ(views[i], f4as_view(fields[i])) << what << ": field " << i;
    }
  }
};

TEST_F(FieldBatchTest, ANulCutsTheTextsAsTheSingleViewsDo) {
  make_numbers(1);
  store_raw(1, 5, std::string("ab\0cd", 5));
  const auto fields = open_numbers();
  ASSERT_EQ(d4goto_record(1), r4success);
  expect_same_as_single(fields, "a NUL in TXT");
  std::array<std::string_view, 1> view{};
  f4as_views(std::array{fields[5]}, view);
  EXPECT_EQ(view[0], "ab");
}

TEST_F(FieldBatchTest, ABadHandleReadsAndReportsAsAlone) {
  make_numbers(1);
  const auto fields = open_numbers();
  ASSERT_EQ(d4goto_record(1), r4success);
  std::array<double, 2> values{1, 1};
  f4as_doubles(std::array{fields[1], 9999}, values);
  EXPECT_EQ(values[1], 0);
  EXPECT_EQ(errors(), std::vector<int>{int(E4::field_name)});
  std::array<std::string_view, 2> views{};
  f4as_views(std::array{-5, fields[5]}, views);
  EXPECT_EQ(views[0], "");
  EXPECT_EQ(views[1], "        ");
  EXPECT_EQ(errors(), std::vector<int>{int(E4::field_name)});
}

}  // namespace
}  // namespace table_test
