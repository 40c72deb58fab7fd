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

TEST_F(RecordsTest, RecordsThatAddReturnedSurviveAKilledProgram) {
  make_ledger({{"A1", 1, "", 1}}, false);
  d4close_every();
  killed_child([] {
    d4open_table("LEDGER");
    const int ref = f4ref("CASHREF2");
    for (const char* r : {"B2", "C3"}) {
      d4blank_record();
      f4put_text(ref, r);
      d4add_record();
    }
    d4goto_record(1);
    f4put_text(ref, "A9");
    d4write_record();
  });
  ASSERT_GE(d4open_table("LEDGER"), 0);
  EXPECT_EQ(d4record_count(), 3);
  EXPECT_EQ(walk(), "A9,B2,C3");
  EXPECT_TRUE(errors().empty());
}

// An append cut off between its record and its count leaves the file one
// record longer than the count: the open says so, keeps the count, and the
// next append writes over the unfinished record; both independent readers
// then accept the file.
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
  EXPECT_EQ(file_bytes("LEDGER.DBF").size(), before.size() + 27);
  ASSERT_GE(d4open_table("LEDGER"), 0);
  EXPECT_EQ(d4record_count(), 1);
  ASSERT_EQ(reported().size(), 1u);
  EXPECT_EQ(reported()[0].number, int(E4::data_corrupt));
  EXPECT_EQ(reported()[0].detail, "LEDGER.DBF: an unfinished record after the last one is ignored");
  reported().clear();
  EXPECT_EQ(walk(), "A1");
  append({"B2", 2, "20240105", 2.5});
  d4close_every();
  EXPECT_EQ(file_bytes("LEDGER.DBF").size(), before.size() + 27);
  ASSERT_GE(d4open_table("LEDGER"), 0);
  EXPECT_EQ(walk(), "A1,B2");
  EXPECT_TRUE(errors().empty());
  d4close_every();

  auto script = [](const char* name) {
    return plaxon_test::shell_quoted(std::string(PLAXON_SOURCE_DIR) + "/tests/engine/" + name);
  };
  const std::string expected = " |A1|1.00||1.00|\n |B2|2.00|20240105|2.50|\n";
  auto output = [](const std::string& command) {
    const int rc = std::system((command + " >reader.out 2>reader.err").c_str());
    std::ifstream in(rc == 0 ? "reader.out" : "reader.err");
    std::stringstream text;
    text << in.rdbuf();
    return rc == 0 ? text.str() : "failed: " + text.str();
  };
  const bool python_dbf = std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0;
  const bool perl_xbase = std::system("/usr/bin/perl -MXBase -e 1 >/dev/null 2>&1") == 0;
  if (python_dbf) {
    EXPECT_EQ(output("/usr/bin/python3 " + script("read_dbf.py") + " LEDGER.DBF"), expected);
  }
  if (perl_xbase) {
    EXPECT_EQ(output("/usr/bin/perl " + script("read_dbf.pl") + " LEDGER.DBF"), expected);
  }
  // Without a reader the test cannot pass as whole: it is reported skipped.
  if (!python_dbf) GTEST_SKIP() << "/usr/bin/python3 with dbf is not installed";
  if (!perl_xbase) GTEST_SKIP() << "Perl XBase is not installed";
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
