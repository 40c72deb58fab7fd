// A group of appends cut off by the end of the program (SIGKILL) before its
// commit: the table on disk still counts the records it had before the
// group, whichever of the group's writes had been made, as Python's dbf
// module and Perl's XBase read it too. An open without the
// lock ignores the group's records and says so; the next open under the lock
// cuts them away, and the table, its indexes and its next append go on from
// the count before the group.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/append_group.h"
#include "engine/dbf_header.h"
#include "tests/engine/table_fixture.h"
#include "tests/support/shell_quote.h"

namespace table_test {
namespace {

class GroupLeftOpenTest : public TableTest {};

// The references of LEDGER.DBF as an independent reader prints its records
// (tests/engine/read_dbf.py and .pl: the mark, then the fields by "|").
std::string references_read_by(const char* reader, const char* script) {
  const std::string command = std::string(reader) + " " +
                              plaxon_test::shell_quoted(std::string(PLAXON_SOURCE_DIR) + "/tests/engine/" + script) +
                              " LEDGER.DBF >reader.out 2>&1";
  const int rc = std::system(command.c_str());
  std::ifstream in("reader.out");
  std::string out, line;
  while (std::getline(in, line)) {
    const size_t from = line.find('|') + 1;
    out += (out.empty() ? "" : ",") + line.substr(from, line.find('|', from) - from);
  }
  return rc == 0 ? out : "failed: " + out;
}

TEST_F(GroupLeftOpenTest, TheRecordsOfAnUncommittedGroupAreNeverCounted) {
  make_ledger({{"A1", 200, "", 1}, {"B2", 100, "", 2}});
  d4close_every();
  const std::vector<uint8_t> before = file_bytes("LEDGER.DBF");
  const std::vector<uint8_t> acc = file_bytes("ACCNO.NDX"), ref = file_bytes("REF.NDX");
  const auto reopen = [this] {
    ASSERT_GE(d4open_table("LEDGER"), 0);
    acc_ = i4attach("ACCNO");
    ref_ = i4attach("REF");
  };
  for (int stop_at = 1;; ++stop_at) {
    SCOPED_TRACE("stopped at write " + std::to_string(stop_at));
    write_bytes("LEDGER.DBF", before);
    write_bytes("ACCNO.NDX", acc);
    write_bytes("REF.NDX", ref);
    bool committed = false;
    killed_child([&] {
      reopen();
      d4group_begin();
      append({"C3", 300, "", 3});
      append({"D4", 50, "", 4});
      append({"E5", 150, "", 5});
      d4group_commit();
    }, stop_at);
    // The other readers go by the count: they see the table as before the
    // group, or with the whole group once its count was written.
    const std::string python = references_read_by("/usr/bin/python3", "read_dbf.py");
    EXPECT_TRUE(python == "A1,B2" || python == "A1,B2,C3,D4,E5") << "python3-dbf: " << python;
    EXPECT_EQ(references_read_by("/usr/bin/perl", "read_dbf.pl"), python) << "Perl XBase";
    // An open without the lock leaves the file alone.
    if (d4open_table_unlocked("LEDGER") >= 0) {
      const long count = d4record_count();
      committed = count == 5;
      EXPECT_TRUE(count == 2 || committed) << count;
      if (!committed && file_bytes("LEDGER.DBF").size() > before.size())
        EXPECT_NE(last_detail().find("unfinished group of records after record 2"), std::string::npos)
            << last_detail();
      d4close_every();
    }
    reported().clear();
    reopen();
    EXPECT_TRUE(errors().empty());
    // In record order: the indexes catch up with a committed group only
    // when the program syncs (or at a reindex).
    i4make_current(-1);
    EXPECT_EQ(walk(), committed ? "A1,B2,C3,D4,E5" : "A1,B2");
    append({"F6", 10, "", 6});
    EXPECT_EQ(d4record_number(), committed ? 6 : 3);
    d4close_every();
    constexpr size_t kRecord = 27;  // the fixture's record length
    const std::vector<uint8_t> after = file_bytes("LEDGER.DBF");
    EXPECT_EQ(after.size(), before.size() + (committed ? 4 : 1) * kRecord) << "records past the count were left";
    // The flag goes with the records it stood for (alone, it waits for the
    // next group).
    if (!committed && stop_at > 1) EXPECT_EQ(after[engine::kDbfGroupFlagOffset], 0);
    if (committed) break;
  }
}

}  // namespace
}  // namespace table_test
