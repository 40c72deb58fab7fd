// Tables written by the engine read back by two independent readers
// (python3-dbf and Perl XBase), and a table written by python3-dbf read by
// the engine.
#include <cstdlib>
#include <sstream>

#include "tests/support/shell_quote.h"
#include "tests/engine/table_fixture.h"

namespace table_test {
namespace {

// The path is quoted as one shell word, since callers paste it into a command line where a space
// in the source directory would split it.
std::string script(const char* name) {
  return plaxon_test::shell_quoted(std::string(PLAXON_SOURCE_DIR) + "/tests/engine/" + name);
}

// A non-zero status covers both a missing interpreter and a missing module, so either one skips
// the test instead of failing it.
bool python_dbf_present() { return std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0; }
bool perl_xbase_present() { return std::system("/usr/bin/perl -MXBase -e 1 >/dev/null 2>&1") == 0; }

// Both output streams go to files in the current directory. Status 0 returns standard output;
// anything else returns "failed: " and standard error, so a failed comparison shows the reader's
// own message.
std::string run(const std::string& command) {
  const int rc = std::system((command + " >reader.out 2>reader.err").c_str());
  std::ifstream in(rc == 0 ? "reader.out" : "reader.err");
  std::stringstream s;
  s << in.rdbuf();
  return rc == 0 ? s.str() : "failed: " + s.str();
}

class ReadersTest : public TableTest {
 protected:
  // Record 3 first holds 99999.99 and is then overwritten with 10.006, which two decimals must
  // store as 10.01. Its PAID is never set and stays blank. The tables are closed last, before
  // another program opens the file.
  void make_sample() {
    make_ledger({{"A1", 100, "20240102", 12.5}, {"B2", 7, "", -3.25}, {"C3", 999, "19991231", 99999.99}});
    d4goto_record(1);
    f4put_text(paid_f, "T");
    d4goto_record(2);
    f4put_text(paid_f, "F");
    d4set_deleted(true);
    d4goto_record(3);
    f4put_double(net_f, 10.006);
    d4close_every();
  }
};

// The first character is the deletion mark, "*" for a deleted record. A blank date or logical
// prints as nothing between the bars.
const char* const kExpected =
    " |A1|100.00|20240102|12.50|T\n"
    "*|B2|7.00||-3.25|F\n"
    " |C3|999.00|19991231|10.01|\n";

TEST_F(ReadersTest, PythonDbfReadsWhatTheEngineWrote) {
  if (!python_dbf_present()) GTEST_SKIP() << "/usr/bin/python3 with dbf is not installed";
  make_sample();
  EXPECT_EQ(run("/usr/bin/python3 " + script("read_dbf.py") + " LEDGER.DBF"), kExpected);
}

TEST_F(ReadersTest, PerlXBaseReadsWhatTheEngineWrote) {
  if (!perl_xbase_present()) GTEST_SKIP() << "Perl XBase is not installed";
  make_sample();
  EXPECT_EQ(run("/usr/bin/perl " + script("read_dbf.pl") + " LEDGER.DBF"), kExpected);
}

TEST_F(ReadersTest, EngineReadsWhatPythonDbfWrote) {
  if (!python_dbf_present()) GTEST_SKIP() << "/usr/bin/python3 with dbf is not installed";
  // The writing script prints nothing when it succeeds, so an empty string also rules out the
  // "failed: " prefix.
  ASSERT_EQ(run("/usr/bin/python3 " + script("write_dbf.py")), "");
  ASSERT_GE(d4open_table("py"), 0);
  // The count includes the deleted second record.
  EXPECT_EQ(d4record_count(), 2);
  const int ref = f4ref("REF"), acc = f4ref("ACC"), when = f4ref("WHEN"), net = f4ref("NET"),
            paid = f4ref("PAID");
  d4goto_record(1);
  EXPECT_STREQ(f4as_text(ref), "A1    ");
  EXPECT_EQ(f4as_int(acc), 100);
  EXPECT_STREQ(f4as_text(when), "20240102");
  EXPECT_DOUBLE_EQ(f4as_double(net), 12.5);
  EXPECT_EQ(f4as_int(paid), 1);
  EXPECT_FALSE(d4is_deleted());
  d4step(1);
  EXPECT_TRUE(d4is_deleted());
  EXPECT_DOUBLE_EQ(f4as_double(net), -3.25);
  // And the engine's own append is read back by python3-dbf.
  d4blank_record();
  // Only REF is filled after the blanking, so the other four fields must come back empty, as in "
  // |Z9||||".
  f4put_text(ref, "Z9");
  ASSERT_EQ(d4add_record(), r4success);
  d4close_every();
  const std::string out = run("/usr/bin/python3 " + script("read_dbf.py") + " PY.DBF");
  EXPECT_NE(out.find(" |Z9||||\n"), std::string::npos) << out;
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace table_test
