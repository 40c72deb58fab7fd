// The pass over a table's records in file order: every record once, in
// order within each part, deleted ones marked, a changed buffer written
// first, the position kept; mapped or read; and field values read from the
// records exactly as the record buffer reads them.
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tests/engine/table_fixture.h"

namespace {

using table_test::TableTest;

class ScanTest : public TableTest {
 protected:
  // What each part was given: the record numbers and the bytes, in order.
  struct Seen {
    std::vector<long> numbers;
    std::vector<std::string> bytes;
  };
  static std::vector<Seen> scan(int table, int parts, int* result) {
    std::vector<Seen> seen(size_t(std::max(parts, 1)));
    *result = d4scan(table, parts, [&](int part, const d4scan_block& block) {
      Seen& s = seen.at(size_t(part));
      for (long i = 0; i < block.count; ++i) {
        s.numbers.push_back(block.first + i);
        s.bytes.emplace_back(reinterpret_cast<const char*>(block.record(i)), block.length);
      }
    });
    return seen;
  }

  // The record as the buffer holds it after a goto.
  static std::string buffer_bytes(long n, const std::vector<int>& fields) {
    EXPECT_EQ(d4goto_record(n), r4success);
    std::string out(1, d4is_deleted() ? '*' : ' ');
    for (int f : fields) out += std::string(f4as_text(f));
    return out;
  }
};

TEST_F(ScanTest, EveryRecordOnceInOrderWithDeletedOnesMarked) {
  std::vector<Row> rows;
  for (int i = 0; i < 3000; ++i) rows.push_back({"R", i % 7, "20240102", i * 0.25});
  const int table = make_ledger(rows);
  for (long n : {2L, 1500L, 3000L}) {
    ASSERT_EQ(d4goto_record(n), r4success);
    d4set_deleted(true);
    ASSERT_EQ(d4write_record(), r4success);
  }
  // A change still in the buffer reaches the file first.
  ASSERT_EQ(d4goto_record(17), r4success);
  f4put_double(net_f, 99.5);
  const std::vector<int> fields{ref_f, acc_f, date_f, net_f, paid_f};
  for (const int parts : {1, 3, 8}) {
    SCOPED_TRACE(parts);
    int result = -9;
    const std::vector<Seen> seen = scan(table, parts, &result);
    ASSERT_EQ(result, r4success);
    EXPECT_EQ(d4record_number(), 17);
    long next = 1;
    for (const Seen& s : seen) {
      EXPECT_FALSE(s.numbers.empty());
      for (size_t i = 0; i < s.numbers.size(); ++i, ++next) {
        ASSERT_EQ(s.numbers[i], next);
        if (next % 250 == 2 || next == 17 || next == 1500 || next == 3000)
          EXPECT_EQ(s.bytes[i], buffer_bytes(next, fields)) << "record " << next;
      }
    }
    EXPECT_EQ(next, 3001);
    ASSERT_EQ(d4goto_record(17), r4success);
  }
  EXPECT_EQ(f4as_double(net_f), 99.5);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ScanTest, ReadsATableOpenedWithoutItsLockTheSameWay) {
  std::vector<Row> rows;
  for (int i = 0; i < 200; ++i) rows.push_back({"R", i, "", i * 1.5});
  const int locked = make_ledger(rows, false);
  int result = -9;
  const std::vector<Seen> mapped = scan(locked, 2, &result);
  ASSERT_EQ(result, r4success);
  d4close_every();
  const int unlocked = d4open_table_unlocked("LEDGER");
  ASSERT_GE(unlocked, 0);
  const std::vector<Seen> read = scan(unlocked, 2, &result);
  ASSERT_EQ(result, r4success);
  ASSERT_EQ(read.size(), mapped.size());
  for (size_t p = 0; p < read.size(); ++p) {
    EXPECT_EQ(read[p].numbers, mapped[p].numbers);
    EXPECT_EQ(read[p].bytes, mapped[p].bytes);
  }
}

TEST_F(ScanTest, AnEmptyTableGivesNothing) {
  const int table = make_ledger({});
  int calls = 0;
  EXPECT_EQ(d4scan(table, 4, [&](int, const d4scan_block&) { ++calls; }), r4success);
  EXPECT_EQ(calls, 0);
  EXPECT_LT(d4scan(table + 7, 1, [&](int, const d4scan_block&) { ++calls; }), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(errors().empty());
}

TEST_F(ScanTest, PartsGrowWithTheTable) {
  EXPECT_EQ(d4scan_parts(0), 1);
  EXPECT_EQ(d4scan_parts(1000), 1);
  EXPECT_GE(d4scan_parts(10'000'000), 1);
  EXPECT_LE(d4scan_parts(10'000'000), 12);
}

// Text of every shape, put straight into the file: the scan reads each
// field as f4as_double and f4as_int read it from the buffer, and gives whole
// units only for plain numbers.
TEST_F(ScanTest, FieldValuesAreThoseOfTheRecordBuffer) {
  // LEAD stands too near the start of the record to be read as a word;
  // SHORT is read as one.
  ASSERT_EQ(d4create_table("ODD", {{"LEAD", 'N', 3, 0}, {"AMT", 'N', 20, 2}, {"SHORT", 'N', 8, 2},
                                   {"TXT", 'C', 20, 0}, {"DAY", 'D', 8, 0}, {"YES", 'L', 1, 0}}),
            r4success);
  struct Case {
    std::string_view text;
    bool plain;          // whole units at scale 2
    long long units;
  };
  const Case cases[] = {
      {"  -12.50", true, -1250},   {"12.5", true, 1250},        {"12.", true, 1200},
      {".5", true, 50},            {"", true, 0},               {"-0.00", true, 0},
      {"99999999.99", true, 9999999999}, {"1.234", false, 0},  {"-", false, 0},
      {"1e3", false, 0},           {"+5", false, 0},            {"1 2", false, 0},
      {"1.2.3", false, 0},         {"abc", false, 0},           {"123456789012345.6", false, 0},
      {"  7  ", true, 700},        {"- 5", false, 0},           {"0.1", true, 10},
      {"1234567.", true, 123456700}, {"-1234.5", true, -123450}, {"12345678", true, 1234567800},
      {"--5", false, 0},           {"5-", false, 0},            {std::string_view("1\0", 2), false, 0},
      {"00000.01", true, 1},       {"-.5", true, -50},          {"9", true, 900},
      // With the point where the field's decimals put it.
      {"a12.50", false, 0},        {"--12.50", false, 0},       {"1 12.50", false, 0},
      {"5-12.50", false, 0},       {"-12.50", true, -1250},     {".50", true, 50},
      {"-.50", true, -50},         {"12.5x", false, 0},         {"99999.99", true, 9999999},
  };
  ASSERT_GE(d4open_table("ODD"), 0);
  const int lead = f4ref("LEAD"), amt = f4ref("AMT"), short_amt = f4ref("SHORT"), txt = f4ref("TXT");
  const int day = f4ref("DAY"), yes = f4ref("YES");
  for (size_t i = 0; i < std::size(cases); ++i) {
    d4blank_record();
    f4put_text(day, i % 2 ? "20240229" : "");
    f4put_text(yes, i % 3 ? "T" : "n");
    ASSERT_EQ(d4add_record(), r4success);
  }
  d4close_every();
  // AMT and TXT take each case's text as it stands, SHORT and LEAD at
  // their right end where it fits.
  std::vector<uint8_t> bytes = table_test::file_bytes("ODD.DBF");
  const size_t header = size_t(bytes[8] | bytes[9] << 8), length = size_t(bytes[10] | bytes[11] << 8);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const size_t size = cases[i].text.size();
    char* record = reinterpret_cast<char*>(bytes.data() + header + i * length);
    for (const auto& [offset, width, right] : {std::tuple{4, 20, false}, {32, 20, false}, {24, 8, true},
                                               {1, 3, true}}) {
      char* field = record + offset;
      std::memset(field, ' ', size_t(width));
      if (size <= size_t(width)) std::memcpy(field + (right ? size_t(width) - size : 0), cases[i].text.data(), size);
    }
  }
  table_test::write_bytes("ODD.DBF", bytes);

  const int table = d4open_table("ODD");
  ASSERT_GE(table, 0);
  int scanned = r4error;
  const std::vector<std::string> records = table_test::scanned_records(table, &scanned);
  ASSERT_EQ(scanned, r4success);
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.text);
    ASSERT_EQ(d4goto_record(long(i) + 1), r4success);
    const auto* record = reinterpret_cast<const unsigned char*>(records[i].data());
    for (const int f : {lead, amt, short_amt, txt, day, yes}) {
      const d4scan_field field = d4scan_field_of(f);
      const double value = d4scan_double(field, record);
      EXPECT_EQ(value, f4as_double(f)) << f4name(f);
      EXPECT_EQ(std::signbit(value), std::signbit(f4as_double(f))) << f4name(f);
      EXPECT_EQ(d4scan_int(field, record), f4as_int(f)) << f4name(f);
    }
    long long units = -1;
    EXPECT_EQ(d4scan_units(d4scan_field_of(amt), record, 2, &units), c.plain);
    if (c.plain) {
      EXPECT_EQ(units, c.units);
      // Exactly the value the buffer reads.
      EXPECT_EQ(double(units) / 100, f4as_double(amt));
    }
    // A character field has no decimals: only whole numbers are plain there.
    // Right-aligned in eight the same text reads the same, where it fits.
    if (c.text.size() <= 8 && c.text.find(' ') == std::string_view::npos) {
      long long short_units = -1;
      EXPECT_EQ(d4scan_units(d4scan_field_of(short_amt), record, 2, &short_units), c.plain);
      if (c.plain) EXPECT_EQ(short_units, c.units);
    }
    const size_t point = c.text.find('.');
    const bool whole = c.plain && (point == std::string_view::npos || point + 1 == c.text.size() ||
                                   c.text[point + 1] == ' ');
    EXPECT_EQ(d4scan_units(d4scan_field_of(txt), record, 2, &units), whole);
    EXPECT_FALSE(d4scan_units(d4scan_field_of(day), record, 2, &units));
  }
  EXPECT_TRUE(errors().empty());
}

}  // namespace

// A scan may map the file afresh; the record the buffer shows must outlive
// the mapping it was read from, however many scans follow.
TEST_F(ScanTest, TheRecordShownOutlivesTheMappingsOfLaterScans) {
  const int table =
      make_ledger({{"FIRST", 1, "20240102", 1.5}, {"SECOND", 2, "20240103", 2.5}}, false);
  ASSERT_EQ(d4goto_record(2), r4success);  // maps the table as it is now
  // Past the room the mapping leaves for growth (16 MiB), so that the next
  // scan maps the file afresh.
  const long length = long(d4scan_field_of(paid_f).offset) + f4size(paid_f);
  while (d4record_count() * length < (17L << 20)) append({"MORE", 3, "20240104", 0.5});
  ASSERT_EQ(d4goto_record(2), r4success);  // points into that first mapping
  int result = -9;
  for (int round = 0; round < 3; ++round) {
    scan(table, 2, &result);
    ASSERT_EQ(result, r4success);
  }
  EXPECT_EQ(std::string(f4as_text(ref_f)).substr(0, 6), "SECOND");
  EXPECT_EQ(f4as_double(net_f), 2.5);
  EXPECT_TRUE(errors().empty());
}
