// Opening damaged table files: each is refused with the damage error naming
// the file, and nothing is written to it; bytes past the last record are
// reported and left unread.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <random>

#include "tests/engine/table_fixture.h"

namespace table_test {
namespace {

class DamagedTableTest : public TableTest {
 protected:
  // BOOK.DBF: three fields (C 6, N 3, D 8), record length 18, header length
  // 32 + 3 * 32 + 1 = 129, five records.
  void make_book() {
    std::vector<d4field_def> f{{"REF", 'C', 6, 0}, {"NUM", 'N', 3, 0}, {"WHEN", 'D', 8, 0}};
    ASSERT_EQ(d4create_table("BOOK", f), r4success);
    d4open_table("BOOK");
    const int num = f4ref("NUM");
    for (int i = 1; i <= 5; ++i) {
      d4blank_record();
      f4put_int(num, i);
      d4add_record();
    }
    d4close_every();
    sound_ = file_bytes("BOOK.DBF");
    ASSERT_EQ(sound_.size(), 129u + 5 * 18 + 1);
  }
  std::vector<uint8_t> sound_;
};

struct Damage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
};

auto set_byte(size_t at, uint8_t value) {
  return [=](std::vector<uint8_t>& b) { b[at] = value; };
}
auto cut_to(size_t size) {
  return [=](std::vector<uint8_t>& b) { b.resize(size); };
}

TEST_F(DamagedTableTest, EachDamageIsReportedNamingTheFileWithoutWriting) {
  make_book();
  const Damage damages[] = {
      {"empty file", cut_to(0)},
      {"shorter than a header", cut_to(20)},
      {"header cut off", cut_to(100)},
      {"last record cut short", cut_to(129 + 4 * 18 + 5)},
      {"version byte of another format", set_byte(0, 0x8B)},
      {"count larger than the records", set_byte(4, 9)},
      {"count with a high byte set", set_byte(7, 1)},
      {"header length too small", set_byte(8, 0x20)},
      {"header length past the file", [](auto& b) { b[8] = 0xFF; b[9] = 0xFF; }},
      {"record length wrong", set_byte(10, 19)},
      {"unknown field type", set_byte(32 + 32 + 11, 'X')},
      {"memo field type", set_byte(32 + 11, 'M')},
      {"zero width", set_byte(32 + 16, 0)},
      {"date of width 7", set_byte(32 + 64 + 16, 7)},
      {"decimals wider than the number", set_byte(32 + 32 + 17, 5)},
      {"empty field name", set_byte(32, 0)},
      {"name with a control byte", set_byte(33, 0x01)},
      {"terminator missing, descriptors overrun", set_byte(128, 'Q')},
      {"header length cutting a descriptor", set_byte(8, 100)},
      {"no fields at all", [](auto& b) { b[32] = 0x0D; }},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> bad = sound_;
    d.apply(bad);
    write_bytes("BOOK.DBF", bad);
    EXPECT_EQ(d4open_table("BOOK"), r4error);
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_EQ(reported()[0].number, int(E4::data_corrupt));
    EXPECT_EQ(reported()[0].detail.rfind("BOOK.DBF", 0), 0u) << reported()[0].detail;
    reported().clear();
    d4close_every();
    EXPECT_EQ(file_bytes("BOOK.DBF"), bad);
  }
}

TEST_F(DamagedTableTest, SoundVariationsStillOpen) {
  make_book();
  const Damage variations[] = {
      {"no end-of-file mark", cut_to(129 + 5 * 18)},
      {"lower-case field name", set_byte(32, 'r')},
      {"garbage date of last update", set_byte(2, 77)},
  };
  for (const auto& v : variations) {
    SCOPED_TRACE(v.what);
    std::vector<uint8_t> b = sound_;
    v.apply(b);
    write_bytes("BOOK.DBF", b);
    EXPECT_GE(d4open_table("BOOK"), 0);
    EXPECT_EQ(d4record_count(), 5);
    EXPECT_GE(f4ref("REF"), 0);
    EXPECT_TRUE(errors().empty());
    d4close_every();
  }
}

// Random bytes over the header and the first records: every open either
// works (and every field of every record then reads) or is refused as
// damaged, and the file is never written.
TEST_F(DamagedTableTest, ScrambledHeadersNeverCrashOrWrite) {
  make_book();
  std::mt19937 rng(2024);
  for (int round = 0; round < 1500; ++round) {
    std::vector<uint8_t> bad = sound_;
    const int flips = 1 + int(rng() % 4);
    for (int i = 0; i < flips; ++i) bad[rng() % 160] = uint8_t(rng());
    if (rng() % 5 == 0) bad.resize(rng() % bad.size());
    write_bytes("BOOK.DBF", bad);
    if (d4open_table("BOOK") >= 0) {
      for (int f : {f4ref("REF"), f4ref("NUM"), f4ref("WHEN")}) (void)f;
      for (int rc = d4first_record(); rc == r4success && !d4at_end(); rc = d4step(1)) {
        f4as_text(0);
        f4as_double(0);
      }
    }
    for (const auto& r : reported())
      ASSERT_TRUE(r.number == int(E4::data_corrupt) || r.number == int(E4::field_name))
          << "round " << round << ": " << r.number << " " << r.detail;
    reported().clear();
    d4close_every();
    ASSERT_EQ(file_bytes("BOOK.DBF"), bad) << "round " << round;
  }
}

// The most fields a table may have make a header longer than the first
// block the open reads: the rest is read too, and the last field is found.
TEST_F(DamagedTableTest, AHeaderLongerThanTheFirstReadOpensWhole) {
  std::vector<d4field_def> many;
  for (int i = 0; i < 128; ++i) many.push_back({"F" + std::to_string(i), 'N', 2, 0});
  ASSERT_EQ(d4create_table("WIDE", many), r4success);
  ASSERT_GE(d4open_table("WIDE"), 0);
  d4blank_record();
  f4put_int(f4ref("F127"), 42);
  ASSERT_EQ(d4add_record(), r4success);
  d4close_every();
  const auto bytes = file_bytes("WIDE.DBF");
  ASSERT_GT(size_t(bytes[8] | bytes[9] << 8), 4096u);
  ASSERT_GE(d4open_table("WIDE"), 0);
  EXPECT_EQ(f4as_int(f4ref("F127")), 42);
  EXPECT_TRUE(errors().empty());
}

TEST_F(DamagedTableTest, NamesAreFoundInAnyCaseAndReopeningReselects) {
  make_book();
  std::filesystem::rename("BOOK.DBF", "book.dbf");
  const int t = d4open_table("Book");
  ASSERT_GE(t, 0);
  EXPECT_EQ(d4open_table("BOOK.DBF"), t);
  EXPECT_EQ(d4open_table_unlocked("./book"), t);
  EXPECT_EQ(d4record_count(), 5);
  EXPECT_TRUE(errors().empty());
}

TEST_F(DamagedTableTest, MissingTableIsAnOpenErrorNamingIt) {
  EXPECT_EQ(d4open_table("nothere"), r4error);
  EXPECT_EQ(last_detail(), "NOTHERE.DBF");
  EXPECT_EQ(errors(), std::vector<int>{int(E4::open)});
  EXPECT_EQ(d4create_table("BOOK", {{"REF", 'Z', 6, 0}}), r4error);
  EXPECT_EQ(errors(), std::vector<int>{int(E4::create)});
  EXPECT_FALSE(std::filesystem::exists("BOOK.DBF"));
}



// Something other than a file under a table's or an index's name is named
// in the error, so that the user knows what to put right; nothing waits on
// a FIFO.
TEST_F(DamagedTableTest, WhatStandsInPlaceOfABookFileIsNamed) {
  struct Case {
    const char* what;
    void (*plant)(const char* name);
    const char* says;
  } cases[] = {
      {"directory", [](const char* n) { std::filesystem::create_directory(n); },
       ": a directory stands under the name, not a file"},
      {"FIFO", [](const char* n) { ASSERT_EQ(::mkfifo(n, 0600), 0); },
       ": a FIFO stands under the name, not a file"},
      {"device", [](const char* n) { std::filesystem::create_symlink("/dev/zero", n); },
       ": a device stands under the name, not a file"},
      {"dangling link", [](const char* n) { std::filesystem::create_symlink("gone.dbf", n); },
       ": a symbolic link to nothing (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_book();
    std::filesystem::rename("BOOK.DBF", "SAFE.DBF");
    c.plant("BOOK.DBF");
    EXPECT_EQ(d4open_table("BOOK"), r4error);
    EXPECT_EQ(last_detail(), std::string("BOOK.DBF") + c.says);
    EXPECT_EQ(errors(), std::vector<int>{int(E4::open)});
    std::filesystem::remove("BOOK.DBF");
    std::filesystem::rename("SAFE.DBF", "BOOK.DBF");

    ASSERT_GE(d4open_table("BOOK"), 0);
    c.plant("NUMS.NDX");
    EXPECT_EQ(i4attach("NUMS"), r4error);
    EXPECT_EQ(last_detail(), std::string("NUMS.NDX") + c.says);
    reported().clear();
    d4close_every();
    std::filesystem::remove_all("BOOK.DBF");
    std::filesystem::remove_all("NUMS.NDX");
  }
}

// A file longer than its count by what might be a record (an append cut off
// before it raised the count) opens with the header's count and a message
// naming the file; the tail is never read, the record is kept (only room of
// zeros after its end mark is cut), and the next append writes over it,
// leaving a sound file.
TEST_F(DamagedTableTest, BytesPastTheLastRecordAreReportedAndThenOverwritten) {
  make_book();
  const std::string ignored = "BOOK.DBF: data after the last record is ignored";
  const Damage tails[] = {
      {"record 6 half written", [](auto& b) { b.pop_back(); b.insert(b.end(), 9, 'x'); }},
      {"record 6 whole with its end mark, count not raised", set_byte(4, 4)},
      {"a stray byte in place of the end mark", set_byte(129 + 5 * 18, 'Q')},
      {"an unfinished record, its end mark and zeros", [](auto& b) {
         b[4] = 4;
         b.insert(b.end(), 4096, uint8_t{0});
       }},
  };
  for (const auto& d : tails) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> bad = sound_;
    d.apply(bad);
    write_bytes("BOOK.DBF", bad);
    const long count = bad[4];
    ASSERT_GE(d4open_table("BOOK"), 0);
    EXPECT_EQ(d4record_count(), count);
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_EQ(reported()[0].number, int(E4::data_corrupt));
    EXPECT_EQ(reported()[0].detail, ignored);
    reported().clear();
    EXPECT_EQ(d4goto_record(count + 1), r4error);  // the tail is not a record
    reported().clear();
    // Kept: up to the end mark after what might be a record; the room of
    // zeros beyond goes.
    std::vector<uint8_t> kept = bad;
    kept.resize(std::min(bad.size(), 129u + size_t(count + 1) * 18 + 1));
    EXPECT_EQ(file_bytes("BOOK.DBF"), kept);

    d4blank_record();
    f4put_int(f4ref("NUM"), 77);
    ASSERT_EQ(d4add_record(), r4success);
    d4close_every();
    const std::vector<uint8_t> after = file_bytes("BOOK.DBF");
    ASSERT_EQ(after.size(), 129u + size_t(count + 1) * 18 + 1);
    EXPECT_EQ(after.back(), 0x1A);
    ASSERT_GE(d4open_table("BOOK"), 0);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(d4record_count(), count + 1);
    d4goto_record(count + 1);
    EXPECT_EQ(f4as_int(f4ref("NUM")), 77);
    d4close_every();
  }
}

// Room an append had made ahead, which holds no record, is no damage: a
// locked open cuts it away without a word, and the file is sound at once.
// An unlocked open may not cut the file: it reports the room and leaves it.
TEST_F(DamagedTableTest, RoomPastTheEndMarkIsCutAwaySilentlyUnderTheLock) {
  make_book();
  const Damage rooms[] = {
      {"zeros past the end mark", [](auto& b) { b.insert(b.end(), 4096, uint8_t{0}); }},
      {"zeros in place of the end mark", [](auto& b) {
         b.back() = 0;
         b.insert(b.end(), 70000, uint8_t{0});
       }},
  };
  for (const auto& d : rooms) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> bad = sound_;
    d.apply(bad);
    write_bytes("BOOK.DBF", bad);
    ASSERT_GE(d4open_table_unlocked("BOOK"), 0);
    EXPECT_EQ(last_detail(), "BOOK.DBF: data after the last record is ignored");
    reported().clear();
    d4close_every();
    EXPECT_EQ(file_bytes("BOOK.DBF"), bad);

    ASSERT_GE(d4open_table("BOOK"), 0);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(d4record_count(), 5);
    EXPECT_EQ(file_bytes("BOOK.DBF"), sound_);
    d4close_every();
    ASSERT_GE(d4open_table("BOOK"), 0);
    EXPECT_TRUE(errors().empty());
    d4close_every();
  }
}

// A count that leaves out more than an unfinished record is a header that
// lies: the records past it are real, and an append would cut them off. The
// table is refused and left as it is.
TEST_F(DamagedTableTest, RecordsBeyondTheCountAreRefusedNotCut) {
  make_book();
  std::vector<uint8_t> bad = sound_;
  set_byte(4, 3)(bad);  // records 4 and 5 past a count of 3
  write_bytes("BOOK.DBF", bad);
  EXPECT_LT(d4open_table("BOOK"), 0);
  ASSERT_EQ(reported().size(), 1u);
  EXPECT_EQ(reported()[0].number, int(E4::data_corrupt));
  EXPECT_EQ(reported()[0].detail, "BOOK.DBF: the file holds records beyond its record count");
  EXPECT_EQ(file_bytes("BOOK.DBF"), bad);
}

}  // namespace
}  // namespace table_test
