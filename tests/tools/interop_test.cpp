// Books made by the books tool, read and changed by independent programs:
// Perl's XBase and XBase::Index, and Python's dbf module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/d4.h"
#include "tests/tools/books_scratch.h"

namespace {

using books_test::InDirectory;
using books_test::run_books;
using books_test::run_program;
using books_test::script_path;
using books_test::ScratchDir;

constexpr const char* kPython = "/usr/bin/python3";  // the one with python3-dbf
constexpr const char* kPerl = "/usr/bin/perl";

// Loads both modules and does nothing else. A missing interpreter or module gives a status other
// than 0, and the tests then skip instead of failing.
bool perl_xbase_present() {
  return run_program({kPerl, "-MXBase", "-MXBase::Index", "-e", "1"}).status == 0;
}
bool python_dbf_present() { return run_program({kPython, "-c", "import dbf"}).status == 0; }

// The ledger's balance (NETRECD + VATRECD - NETPAID - VATPAID) as the engine
// reads it, formatted as the readers print it.
std::string engine_balance(const std::filesystem::path& dir) {
  // The table is opened by its bare name, so the books' directory must be the current one; the old
  // one comes back on return.
  InDirectory here(dir);
  // EXPECT is used because ASSERT returns without a value, which a function returning a string
  // does not allow.
  EXPECT_GE(d4engine_start(), 0);
  EXPECT_GE(d4open_table("PLAXON3"), 0);
  long pence = 0;
  const int nr = f4ref("NETRECD"), vr = f4ref("VATRECD"), np = f4ref("NETPAID"),
            vp = f4ref("VATPAID");
  // Engine record numbers start at 1, so the last record is the count itself. Deletion marks are
  // not looked at: a marked record would still be summed.
  for (long n = 1; n <= d4record_count(); ++n) {
    d4goto_record(n);
    // Each amount is rounded to whole pence before adding, so no binary fraction builds up. 1.15 *
    // 100 comes out just below 115, and cutting it off would lose a penny.
    pence += std::lround(f4as_double(nr) * 100) + std::lround(f4as_double(vr) * 100) -
             std::lround(f4as_double(np) * 100) - std::lround(f4as_double(vp) * 100);
  }
  d4close_every();
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", pence / 100.0);
  return text;
}

// The added newline ties the match to the end of a line, so "records 18" cannot pass for "records
// 180". The start is not tied: text before the wanted part goes unnoticed.
void expect_line(const std::string& output, const std::string& line) {
  EXPECT_NE(output.find(line + "\n"), std::string::npos) << "wanted: " << line << "\n" << output;
}

TEST(Interop, PerlXBaseReadsEveryTableAndWalksEveryIndex) {
  if (!perl_xbase_present()) GTEST_SKIP() << "Perl XBase is not installed";
  for (const long postings : {180L, 3000L}) {
    SCOPED_TRACE(postings);
    ScratchDir scratch;
    ASSERT_EQ(run_books({"demo", scratch.str(), "--postings", std::to_string(postings)}).status, 0);
    const auto read = run_program({kPerl, script_path("read_books_xbase.pl"), scratch.str()});
    ASSERT_EQ(read.status, 0) << read.err << read.out;
    const std::string n = std::to_string(postings);
    expect_line(read.out, "OPTION2.DBF records 1 fields 24");
    expect_line(read.out, "PLAXON3.DBF records " + n + " fields 12 balance " +
                              engine_balance(scratch.path()));
    for (const char* key : {"PLX32.NDX entries %s key CASHREF2", "PLX33.NDX entries %s key ACC_NO",
                            "PLX34.NDX entries %s key NL_NO", "PLX35.NDX entries %s key VAT_CODE"}) {
      // The %s is only a marker, replaced here by hand; no printf sees it. With 180 postings the
      // first line wanted is "PLX32.NDX entries 180 key CASHREF2".
      std::string line = key;
      line.replace(line.find("%s"), 2, n);
      expect_line(read.out, line);
    }
    expect_line(read.out, "OPT2.NDX entries 1 key OPTION");
    // For these indexes only the presence of a line is tested, not the number of entries.
    for (const char* index : {"NAM21", "NAM22", "NAM23"}) {
      EXPECT_NE(read.out.find(std::string(index) + ".NDX entries "), std::string::npos);
    }
  }
}

TEST(Interop, PythonDbfReadsTheLayoutsAndRecords) {
  if (!python_dbf_present()) GTEST_SKIP() << "python3-dbf is not installed";
  ScratchDir scratch;
  ASSERT_EQ(run_books({"demo", scratch.str()}).status, 0);
  const auto read = run_program({kPython, script_path("read_books_dbf.py"), scratch.str()});
  ASSERT_EQ(read.status, 0) << read.err << read.out;
  expect_line(read.out, "OPTION2.DBF records 1 deleted 0 yourn Fenwick Joinery vat5 17.50");
  expect_line(read.out,
              "PLAXON3.DBF records 180 deleted 0 balance " + engine_balance(scratch.path()));
}

TEST(Interop, PythonDbfChangesAreReadFoundStaleAndRepaired) {
  if (!python_dbf_present()) GTEST_SKIP() << "python3-dbf is not installed";
  ScratchDir scratch;
  ASSERT_EQ(run_books({"demo", scratch.str()}).status, 0);
  // The 3 is the record the script marks as deleted; it also appends one record, whose values are
  // read back below.
  const auto changed =
      run_program({kPython, script_path("change_books_dbf.py"), scratch.str(), "3"});
  ASSERT_EQ(changed.status, 0) << changed.err;

  {  // The engine reads the appended record and the deletion mark.
    // The braces end this object's life before the books tool runs, so the engine has closed the
    // table and the old directory is back by then.
    InDirectory here(scratch.path());
    ASSERT_GE(d4engine_start(), 0);
    ASSERT_GE(d4open_table("PLAXON3"), 0);
    // The demo's 180 records plus the appended one.
    ASSERT_EQ(d4record_count(), 181);
    ASSERT_EQ(d4goto_record(181), 0);
    EXPECT_STREQ(f4as_text(f4ref("CASHREF2")), "PY0001");
    EXPECT_EQ(f4as_int(f4ref("ACC_NO")), 333);
    EXPECT_STREQ(f4as_text(f4ref("DATE")), "20260930");
    EXPECT_DOUBLE_EQ(f4as_double(f4ref("NETRECD")), 200.0);
    EXPECT_DOUBLE_EQ(f4as_double(f4ref("VATRECD")), 35.0);
    EXPECT_FALSE(d4is_deleted());
    ASSERT_EQ(d4goto_record(3), 0);
    EXPECT_TRUE(d4is_deleted());
    d4close_every();
  }

  // The new record is in the table but in none of the four ledger indexes, and check must name
  // each of them.
  const auto stale = run_books({"check", scratch.str()});
  EXPECT_EQ(stale.status, 1);
  for (const char* index : {"PLX32", "PLX33", "PLX34", "PLX35"}) {
    EXPECT_NE(stale.err.find(std::string(index) + ".NDX: record 181 is missing"), std::string::npos)
        << stale.err;
  }
  // A deletion mark alone does not make an index stale: record 3 keeps its entries. The space
  // after the 3 keeps numbers such as 30 from matching.
  EXPECT_EQ(stale.err.find("record 3 "), std::string::npos) << stale.err;

  const auto reindexed = run_books({"reindex", scratch.str()});
  ASSERT_EQ(reindexed.status, 0) << reindexed.err;
  const auto sound = run_books({"check", scratch.str()});
  EXPECT_EQ(sound.status, 0) << sound.err;
  // Without the second reader the test cannot pass as whole: it is reported skipped.
  if (!perl_xbase_present()) GTEST_SKIP() << "Perl XBase is not installed: the repaired indexes were not walked";
  const auto read = run_program({kPerl, script_path("read_books_xbase.pl"), scratch.str()});
  EXPECT_EQ(read.status, 0) << read.err;
  // 181 entries, not 180: the rebuilt index still includes record 3, although it is marked as
  // deleted.
  expect_line(read.out, "PLX33.NDX entries 181 key ACC_NO");
}

}  // namespace
