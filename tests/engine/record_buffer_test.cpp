// The record buffer over the table file: a locked table's read leaves the
// buffer pointing at the record where it stands in the file's mapping, and
// only a change gives it bytes of its own. A change must never reach the
// file without a write, a write must be what the buffer then shows and what
// the indexes are kept by, and the buffer must stay sound when the mapping
// is made afresh, the table cut back or replaced under it. Each case runs on
// a locked table (read through the mapping) and an unlocked one (read by
// copies).
#include <functional>
#include <string>

#include "engine/append_group.h"
#include "tests/engine/table_fixture.h"

namespace table_test {
namespace {

struct Opening {
  const char* name;
  int (*open)(const char*);
};
const Opening kOpenings[] = {{"locked", d4open_table}, {"unlocked", d4open_table_unlocked}};

class RecordBufferTest : public TableTest {
 protected:
  // LEDGER with A1, B2, C3, opened as `how`, REF controlling.
  void make_three(const Opening& how) {
    make_ledger({{"A1", 100, "20240101", 1.5}, {"B2", 200, "20240102", 2.5}, {"C3", 300, "20240103", 3.5}});
    d4close_every();
    ASSERT_GE(how.open("LEDGER"), 0);
    acc_ = i4attach("ACCNO");
    ref_ = i4attach("REF");
    ASSERT_GE(acc_, 0);
    ASSERT_GE(ref_, 0);
  }
  // Closes and removes LEDGER and its indexes, for the next opening.
  void remove_ledger() {
    d4close_every();
    for (const char* f : {"LEDGER.DBF", "ACCNO.NDX", "REF.NDX"}) std::filesystem::remove(dir_ / f);
  }
  std::string ref_here() {
    std::string r = f4as_text(ref_f);
    return r.substr(0, r.find(' '));
  }
  // The record's bytes as the file holds them, read past the engine.
  std::string on_disk(long n) {
    const std::vector<uint8_t> bytes = file_bytes("LEDGER.DBF");
    const size_t header = bytes[8] | size_t(bytes[9]) << 8, length = bytes[10] | size_t(bytes[11]) << 8;
    const size_t at = header + size_t(n - 1) * length;
    return at + length <= bytes.size() ? std::string(bytes.begin() + long(at), bytes.begin() + long(at + length)) : "";
  }
};

TEST_F(RecordBufferTest, ChangesStayInTheBufferUntilWritten) {
  for (const Opening& how : kOpenings) {
    SCOPED_TRACE(how.name);
    make_three(how);
    ASSERT_EQ(d4goto_record(2), r4success);
    const std::string stored = on_disk(2);
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"put text", [&] { f4put_text(ref_f, "ZZ"); }},
        {"put number", [&] { f4put_double(net_f, 99.25); }},
        {"put whole number", [&] { f4put_int(acc_f, 999); }},
        {"deletion mark", [] { d4set_deleted(true); }},
        {"blank", [] { d4blank_record(); }},
    };
    for (const auto& [name, change] : changes) {
      SCOPED_TRACE(name);
      change();
      EXPECT_EQ(on_disk(2), stored);
      // Dropped by a reread: the record as the file has it.
      ASSERT_EQ(d4reread_record(), r4success);
      EXPECT_EQ(ref_here(), "B2");
      EXPECT_EQ(f4as_double(net_f), 2.5);
      EXPECT_FALSE(d4is_deleted());
    }
    // Shown at once in the buffer, in the file only once written.
    f4put_text(ref_f, "Z2");
    f4put_double(net_f, 7.75);
    EXPECT_EQ(ref_here(), "Z2");
    EXPECT_EQ(f4as_double(net_f), 7.75);
    EXPECT_EQ(on_disk(2), stored);
    ASSERT_EQ(d4write_record(), r4success);
    EXPECT_NE(on_disk(2), stored);
    EXPECT_EQ(on_disk(2).substr(1, 2), "Z2");
    remove_ledger();
  }
  EXPECT_TRUE(errors().empty());
}

// After a write the buffer, the file and the indexes agree on the record as
// written; a later change is measured against it, not against the record as
// first read. An unchanged record appended becomes a new record of its own.
TEST_F(RecordBufferTest, WritesAreWhatTheBufferAndTheIndexesThenHold) {
  for (const Opening& how : kOpenings) {
    SCOPED_TRACE(how.name);
    make_three(how);
    ASSERT_EQ(d4goto_record(2), r4success);
    f4put_text(ref_f, "Z2");
    ASSERT_EQ(d4write_record(), r4success);
    EXPECT_EQ(ref_here(), "Z2");
    ASSERT_EQ(d4reread_record(), r4success);
    EXPECT_EQ(ref_here(), "Z2");
    // A second change of the same record: REF must lose Z2, not B2.
    f4put_text(ref_f, "Y2");
    ASSERT_EQ(d4write_record(), r4success);
    EXPECT_EQ(d4find_text("Y2"), r4success);
    EXPECT_EQ(d4record_number(), 2);
    EXPECT_EQ(d4find_text("Z2"), r4eof);
    EXPECT_EQ(d4find_text("B2"), r4after);
    EXPECT_EQ(ref_here(), "C3");
    EXPECT_EQ(walk(), "A1,C3,Y2");

    // Record 1 appended as it was read, then the copy changed.
    ASSERT_EQ(d4goto_record(1), r4success);
    ASSERT_EQ(d4add_record(), r4success);
    EXPECT_EQ(d4record_number(), 4);
    EXPECT_EQ(on_disk(4), on_disk(1));
    f4put_text(ref_f, "D4");
    ASSERT_EQ(d4write_record(), r4success);
    ASSERT_EQ(d4goto_record(1), r4success);
    EXPECT_EQ(ref_here(), "A1");
    EXPECT_EQ(on_disk(4).substr(1, 2), "D4");
    EXPECT_EQ(walk(), "A1,C3,D4,Y2");
    remove_ledger();
  }
  EXPECT_TRUE(errors().empty());
}

// The file outgrows its mapping while the buffer shows an early record; a
// rebuild then reads the records past the mapping, which maps the file
// afresh: the buffer still reads its record, and a change of it is written.
TEST_F(RecordBufferTest, TheBufferOutlivesTheMappingMadeAfresh) {
  const std::vector<d4field_def> wide{{"NO", 'N', 7, 0}, {"A", 'C', 254, 0}, {"B", 'C', 254, 0},
                                      {"C", 'C', 254, 0}, {"D", 'C', 254, 0}};
  ASSERT_EQ(d4create_table("WIDE", wide), r4success);
  ASSERT_GE(d4open_table("WIDE"), 0);
  ASSERT_GE(i4create("WIDENO", "NO"), 0);
  const int no = f4ref("NO"), d = f4ref("D");
  const auto add = [&](long n) {
    d4blank_record();
    f4put_int(no, n);
    f4put_text(d, ("record " + std::to_string(n)).c_str());
    return d4add_record();
  };
  ASSERT_EQ(add(1), r4success);
  ASSERT_EQ(d4goto_record(1), r4success);  // the mapping made, with some room to grow
  const long count = 24000;                 // some 24 MB, past that room
  for (long n = 2; n <= count; ++n) ASSERT_EQ(add(n), r4success);
  i4make_current(-1);
  ASSERT_EQ(d4goto_record(1), r4success);
  ASSERT_EQ(i4rebuild(-1), r4success);
  EXPECT_EQ(f4as_int(no), 1);
  EXPECT_EQ(std::string(f4as_text(d)).substr(0, 8), "record 1");
  f4put_text(d, "first");
  ASSERT_EQ(d4goto_record(count), r4success);
  EXPECT_EQ(f4as_int(no), count);
  ASSERT_EQ(d4goto_record(1), r4success);
  EXPECT_EQ(std::string(f4as_text(d)).substr(0, 6), "first ");
  EXPECT_TRUE(errors().empty());
}

// A group abandoned while the buffer shows one of its records cuts the file
// back under it; a pack replaces the file under it. Neither reads the
// record that went: the table stands past its end, or at its first record.
TEST_F(RecordBufferTest, TheFileCutBackOrReplacedUnderTheBuffer) {
  for (const Opening& how : kOpenings) {
    SCOPED_TRACE(how.name);
    make_three(how);
    // Pages of records: the last one's page lies wholly past the cut.
    ASSERT_EQ(d4group_begin(), r4success);
    for (int n = 1; n <= 500; ++n) append({("G" + std::to_string(n)).c_str(), 400, "20240104", 4});
    i4make_current(-1);
    ASSERT_EQ(d4goto_record(503), r4success);
    EXPECT_EQ(ref_here(), "G500");
    ASSERT_EQ(d4group_abandon(), r4success);
    EXPECT_TRUE(d4at_end());
    EXPECT_EQ(ref_here(), "");
    EXPECT_EQ(d4record_count(), 3);
    EXPECT_EQ(walk(), "A1,B2,C3");

    ASSERT_EQ(d4goto_record(1), r4success);
    d4set_deleted(true);
    ASSERT_EQ(d4goto_record(3), r4success);
    ASSERT_EQ(d4squeeze(), r4success);
    EXPECT_EQ(d4record_number(), 1);
    EXPECT_EQ(ref_here(), "B2");
    EXPECT_EQ(walk(), "B2,C3");
    remove_ledger();
  }
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace table_test
