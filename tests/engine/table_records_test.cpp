// Appends and writes on disk: what a killed program leaves behind, the
// header kept true, and the expression and date helpers over the buffer.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "engine/dbf_file.h"
#include "platform/clock.h"
#include "tests/engine/table_fixture.h"
#include "tests/support/shell_quote.h"

namespace table_test {
namespace {

using RecordsTest = TableTest;

std::string script(const char* name) {
  return plaxon_test::shell_quoted(std::string(PLAXON_SOURCE_DIR) + "/tests/engine/" + name);
}

// What a reader prints, or "failed: " and its error output.
std::string output(const std::string& command) {
  const int rc = std::system((command + " >reader.out 2>reader.err").c_str());
  std::ifstream in(rc == 0 ? "reader.out" : "reader.err");
  std::stringstream text;
  text << in.rdbuf();
  return rc == 0 ? text.str() : "failed: " + text.str();
}

bool python_dbf_present() { return std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0; }
bool perl_xbase_present() { return std::system("/usr/bin/perl -MXBase -e 1 >/dev/null 2>&1") == 0; }

// The first line where `got` and `expected` part, or "" when they agree (a
// long listing is not worth printing whole).
std::string first_difference(const std::string& got, const std::string& expected) {
  if (got == expected) return "";
  std::istringstream a(got), b(expected);
  std::string x, y;
  for (int line = 1;; ++line) {
    const bool more_a = bool(std::getline(a, x)), more_b = bool(std::getline(b, y));
    if (!more_a && !more_b) return "the same lines, different endings";
    if (x != y || more_a != more_b)
      return "line " + std::to_string(line) + ": \"" + x + "\", expected \"" + y + "\"";
  }
}

// Both independent readers print `expected` for LEDGER.DBF (each only where
// it is installed; the caller reports the test skipped otherwise).
void expect_readers_see(const std::string& expected) {
  if (python_dbf_present()) {
    EXPECT_EQ(first_difference(output("/usr/bin/python3 " + script("read_dbf.py") + " LEDGER.DBF"), expected), "")
        << "python3-dbf";
  }
  if (perl_xbase_present()) {
    EXPECT_EQ(first_difference(output("/usr/bin/perl " + script("read_dbf.pl") + " LEDGER.DBF"), expected), "") << "Perl XBase";
  }
}

const char kDataIgnored[] = "LEDGER.DBF: data after the last record is ignored";

// A locked table is appended through a mapping that grows the file ahead of
// its records: killed before it closes, the program leaves every record that
// d4add_record returned (and a changed record), the count true, and room past
// the end mark, which the next open reports and ignores. A clean close then
// leaves the file exactly as long as its records.
TEST_F(RecordsTest, RecordsThatAddReturnedSurviveAKilledProgram) {
  make_ledger({{"A1", 1, "", 1}}, false);
  d4close_every();
  const size_t one_record = file_bytes("LEDGER.DBF").size();
  constexpr int kAdded = 40'000;  // more than a MiB: the mapping moves on
  killed_child([] {
    d4open_table("LEDGER");
    const int ref = f4ref("CASHREF2"), acc = f4ref("ACC_NO"), net = f4ref("NETRECD");
    for (int i = 0; i < kAdded; ++i) {
      d4blank_record();
      f4put_text(ref, ("B" + std::to_string(i)).c_str());
      f4put_int(acc, i % 900 + 1);
      f4put_double(net, 1.5);
      d4add_record();
    }
    d4goto_record(1);
    f4put_text(ref, "A9");
    d4write_record();
  });
  const auto left = file_bytes("LEDGER.DBF");
  const size_t exact = one_record + size_t(kAdded) * 27;
  ASSERT_GT(left.size(), exact);
  EXPECT_EQ(left[exact - 1], 0x1A);
  EXPECT_EQ(left[4] | left[5] << 8 | left[6] << 16 | left[7] << 24, kAdded + 1);

  std::string expected = " |A9|1.00||1.00|\n";
  for (int i = 0; i < kAdded; ++i) expected += " |B" + std::to_string(i) + "|" + std::to_string(i % 900 + 1) + ".00||1.50|\n";
  expect_readers_see(expected);

  // The room the appends had made ahead holds no record: the open cuts it
  // away without a word.
  ASSERT_GE(d4open_table("LEDGER"), 0);
  EXPECT_EQ(d4record_count(), kAdded + 1);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(file_bytes("LEDGER.DBF").size(), exact);
  std::string walked = "A9";
  for (int i = 0; i < kAdded; ++i) walked += ",B" + std::to_string(i);
  EXPECT_TRUE(walk() == walked);
  EXPECT_EQ(d4goto_record(kAdded + 2), r4error);  // the room is not a record
  reported().clear();
  append({"C1", 3, "20240105", 2.5});
  d4close_every();
  EXPECT_EQ(file_bytes("LEDGER.DBF").size(), exact + 27);
  ASSERT_GE(d4open_table("LEDGER"), 0);
  EXPECT_TRUE(walk() == walked + ",C1");
  EXPECT_TRUE(errors().empty());
  d4close_every();
  if (!python_dbf_present()) GTEST_SKIP() << "/usr/bin/python3 with dbf is not installed";
  if (!perl_xbase_present()) GTEST_SKIP() << "Perl XBase is not installed";
}

// Another program that ignores the locks changes the table while this one
// waits for a key: the next write notices, names the file, and writes
// nothing over the other's work; the other's record stays as it wrote it.
TEST_F(RecordsTest, ATableChangedByAnotherProgramIsNeverWrittenOver) {
  struct Case {
    const char* what;
    std::string other;  // the other program's shell command
    long count_after;
  } cases[] = {
      {"python3-dbf appends a record",
       "/usr/bin/python3 -c \"import dbf; t = dbf.Table('LEDGER.DBF'); t.open(mode=dbf.READ_WRITE); "
       "t.append({'cashref2': 'PY1', 'acc_no': 9}); t.close()\"",
       3},
      {"bytes appended without the count", "printf ' OTHER' >> LEDGER.DBF", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_ledger({{"A1", 1, "", 1}, {"A2", 2, "", 2}}, true);
    ASSERT_EQ(d4flush_all(), r4success);  // the program waits for a key
    ASSERT_EQ(std::system(c.other.c_str()), 0);
    const auto after_other = file_bytes("LEDGER.DBF");

    d4blank_record();
    f4put_text(ref_f, "MINE");
    EXPECT_EQ(d4add_record(), r4error);
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_EQ(reported()[0].number, int(E4::lock));
    EXPECT_TRUE(reported()[0].detail.starts_with("LEDGER.DBF: changed by another program"))
        << reported()[0].detail;
    EXPECT_TRUE(reported()[0].detail.ends_with("nothing was written")) << reported()[0].detail;
    reported().clear();
    ASSERT_EQ(d4goto_record(1), r4success);
    f4put_text(ref_f, "A9");
    EXPECT_EQ(d4write_record(), r4error);
    reported().clear();
    d4close_every();
    reported().clear();
    EXPECT_EQ(file_bytes("LEDGER.DBF"), after_other);
    for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove(entry);
  }
  // A program that waits and finds the file as it left it writes as ever.
  make_ledger({{"A1", 1, "", 1}}, true);
  ASSERT_EQ(d4flush_all(), r4success);
  append({"A2", 2, "", 2});
  EXPECT_TRUE(errors().empty());
}

// Appends leave the file exactly as long as its records whenever the engine
// is flushed (the program waiting for a key) and at every close.
TEST_F(RecordsTest, TableAtRestIsExactlyAsLongAsItsRecords) {
  make_ledger({{"A1", 1, "", 1}}, false);
  d4close_every();
  const size_t one_record = file_bytes("LEDGER.DBF").size();
  ASSERT_GE(d4open_table("LEDGER"), 0);
  append({"B2", 2, "20240105", 2.5});
  EXPECT_GE(file_bytes("LEDGER.DBF").size(), one_record + 27);
  EXPECT_EQ(d4flush_all(), r4success);
  EXPECT_EQ(file_bytes("LEDGER.DBF").size(), one_record + 27);
  append({"C3", 3, "20240106", 3.5});
  EXPECT_EQ(d4close_table(), r4success);
  const auto closed = file_bytes("LEDGER.DBF");
  ASSERT_EQ(closed.size(), one_record + 2 * 27);
  EXPECT_EQ(closed.back(), 0x1A);
  ASSERT_GE(d4open_table("LEDGER"), 0);
  EXPECT_EQ(walk(), "A1,B2,C3");
  EXPECT_TRUE(errors().empty());
}

// Records are read through a mapping of the table made when it opened: a
// table that grows far past it while open, and records that lie across the
// mapping's pages, read back as written, first and last alike.
TEST_F(RecordsTest, RecordsReadBackWhileTheTableGrowsPastItsMapping) {
  const std::vector<d4field_def> wide{{"NO", 'N', 7, 0}, {"A", 'C', 254, 0}, {"B", 'C', 254, 0},
                                      {"C", 'C', 254, 0}, {"D", 'C', 254, 0}};
  ASSERT_EQ(d4create_table("WIDE", wide), r4success);
  ASSERT_GE(d4open_table("WIDE"), 0);
  const int no = f4ref("NO"), d = f4ref("D");
  const long count = 40000;  // some 40 MB, well past the room mapped at the open
  for (long n = 1; n <= count; ++n) {
    d4blank_record();
    f4put_int(no, n);
    f4put_text(d, std::to_string(n * 7).c_str());
    ASSERT_EQ(d4add_record(), r4success);
    if (n % 9973 == 0 || n == 3) {
      // Read back while growing: the first record and the one just added.
      ASSERT_EQ(d4goto_record(1), r4success);
      EXPECT_EQ(f4as_int(no), 1);
      ASSERT_EQ(d4goto_record(n), r4success);
      EXPECT_EQ(f4as_int(no), n);
    }
  }
  long wrong = 0;
  for (long n = 1; n <= count; ++n) {
    if (d4goto_record(n) != r4success || f4as_int(no) != n || f4as_int(d) != n * 7) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(d4goto_record(count + 1), r4error);
  EXPECT_EQ(errors(), std::vector<int>{int(E4::record_number)});
}

// An append cut off between its record and its count leaves the file longer
// than the count: the open says so, keeps the count, and the next append
// writes over the unfinished record; both independent readers then accept
// the file.
TEST_F(RecordsTest, AppendCutBeforeTheCountIsReportedAndMadeGoodByTheNextAppend) {
  make_ledger({{"A1", 1, "", 1}}, false);
  d4close_every();
  const auto before = file_bytes("LEDGER.DBF");
  // Write 1 of an append is the record with its end mark; 2 the count.
  killed_child(
      [] {
        d4open_table("LEDGER");
        d4blank_record();
        f4put_text(f4ref("CASHREF2"), "LOST");
        d4add_record();
      },
      1);
  EXPECT_GE(file_bytes("LEDGER.DBF").size(), before.size() + 27);
  ASSERT_GE(d4open_table("LEDGER"), 0);
  EXPECT_EQ(d4record_count(), 1);
  ASSERT_EQ(reported().size(), 1u);
  EXPECT_EQ(reported()[0].number, int(E4::data_corrupt));
  EXPECT_EQ(reported()[0].detail, kDataIgnored);
  reported().clear();
  EXPECT_EQ(walk(), "A1");
  append({"B2", 2, "20240105", 2.5});
  d4close_every();
  EXPECT_EQ(file_bytes("LEDGER.DBF").size(), before.size() + 27);
  ASSERT_GE(d4open_table("LEDGER"), 0);
  EXPECT_EQ(walk(), "A1,B2");
  EXPECT_TRUE(errors().empty());
  d4close_every();

  expect_readers_see(" |A1|1.00||1.00|\n |B2|2.00|20240105|2.50|\n");
  // Without a reader the test cannot pass as whole: it is reported skipped.
  if (!python_dbf_present()) GTEST_SKIP() << "/usr/bin/python3 with dbf is not installed";
  if (!perl_xbase_present()) GTEST_SKIP() << "Perl XBase is not installed";
}

TEST_F(RecordsTest, HeaderCarriesCountAndDateOfLastUpdate) {
  const ClockReading fixed{2031, 7, 9, 10, 11, 12};
  clock_set_fixed(&fixed);
  make_ledger({{"A1", 1, "", 1}, {"B2", 2, "", 2}}, false);
  d4close_every();
  clock_set_fixed(nullptr);
  const auto b = file_bytes("LEDGER.DBF");
  ASSERT_GE(b.size(), 12u);
  EXPECT_EQ(b[0], 0x03);
  EXPECT_EQ(b[1], 131);
  EXPECT_EQ(b[2], 7);
  EXPECT_EQ(b[3], 9);
  EXPECT_EQ(b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24, 2);
  EXPECT_EQ(b[8] | b[9] << 8, 32 + 5 * 32 + 1);
  EXPECT_EQ(b[10] | b[11] << 8, 27);
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_EQ(b.size(), size_t(32 + 5 * 32 + 1 + 2 * 27 + 1));
}

TEST_F(RecordsTest, ExpressionsReadTheBufferAndTheClock) {
  const ClockReading fixed{2024, 2, 29, 8, 5, 3};
  clock_set_fixed(&fixed);
  EXPECT_STREQ(e4result_text("date()"), "20240229");
  EXPECT_STREQ(e4result_text("time()"), "08:05:03");
  clock_set_fixed(nullptr);
  make_ledger({{"A1", 42, "20240115", 1}}, false);
  d4goto_record(1);
  EXPECT_STREQ(e4result_text("CASHREF2+\"x\""), "A1    x");
  EXPECT_STREQ(e4result_text("DTOS(DATE)"), "20240115");
  EXPECT_EQ(e4result_text("NOSUCH+"), nullptr);
  EXPECT_EQ(errors(), std::vector<int>{int(E4::expression)});
  EXPECT_STREQ(c4date_picture("20240115", "DD/MM/YY"), "15/01/24");
  EXPECT_STREQ(c4date_picture("20240115", "DD MMM YY"), "15 Jan 24");
}

TEST_F(RecordsTest, WriteAndAddRefusePastTheEndAndBadHandles) {
  make_ledger({{"A1", 1, "", 1}});
  d4last_record();
  d4step(1);
  EXPECT_EQ(d4write_record(), r4error);
  EXPECT_EQ(errors(), std::vector<int>{int(E4::record_number)});
  EXPECT_EQ(d4pick_table(77), r4error);
  EXPECT_EQ(errors(), std::vector<int>{int(E4::open)});
  const int t = d4pick_table(-1);
  EXPECT_GE(t, 0);
  d4close_table();
  EXPECT_EQ(d4pick_table(-1), -1);
  EXPECT_EQ(d4add_record(), r4error);
  EXPECT_EQ(d4close_every(), r4success);
  EXPECT_EQ(d4close_every(), r4success);
}

}  // namespace
}  // namespace table_test
