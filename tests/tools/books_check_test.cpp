// books check finds each kind of damage and names the file; books reindex
// repairs what an index rebuild can repair.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <map>
#include <sstream>

#include "data/book_files.h"
#include "engine/d4.h"
#include "engine/ndx.h"
#include "tests/tools/books_scratch.h"
#include "tools/books_posting_writer.h"
#include "tools/books_run.h"

namespace {

using books_test::InDirectory;
using books_test::read_text;
using books_test::run_books;
using books_test::ScratchDir;
namespace fs = std::filesystem;

// Runs engine calls in the books' directory, closing everything afterwards so
// that the books binary can take its locks.
void with_engine(const fs::path& dir, const std::function<void()>& work) {
  // Tables and indexes are opened by bare name, so the working directory has to be the books' own
  // while the engine runs.
  InDirectory here(dir);
  ASSERT_GE(d4engine_start(), 0);
  // A failed ASSERT inside work leaves just that lambda, so the closing call below still runs; the
  // caller goes on as well, with the failure recorded.
  work();
  d4close_every();
}

// No index is attached, so the engine adds the records to the table alone and PLX32 to PLX35 do
// not learn of them. On the demo's 180 postings a count of 1 makes record 181, and 40 makes 181 to
// 220.
void append_unindexed(const fs::path& dir, int count) {
  with_engine(dir, [count] {
    ASSERT_GE(d4open_table("PLAXON3"), 0);
    posting_fields fields;
    ASSERT_TRUE(posting_fields_resolve(&fields));
    demo_posting p;
    p.reference = "XTRA";
    p.account = 150;
    p.date = "20260930";
    p.period = 6;
    p.details = "Added by hand";
    p.net_received = 10;
    p.nominal = 1;
    for (int i = 0; i < count; ++i) ASSERT_GE(posting_append(fields, p), 0);
  });
}

// Writes record 5 with PLX32 attached but not PLX33, so PLX33 keeps listing it under its old
// account while the table says 777.
void change_account_behind_plx33(const fs::path& dir) {
  with_engine(dir, [] {
    ASSERT_GE(d4open_table("PLAXON3"), 0);
    ASSERT_GE(i4attach("PLX32"), 0);
    ASSERT_EQ(d4goto_record(5), 0);
    ASSERT_GE(f4put_int(f4ref("ACC_NO"), 777), 0);
    ASSERT_GE(d4write_record(), 0);
  });
}

void mark_deleted_with_indexes(const fs::path& dir) {
  with_engine(dir, [] {
    ASSERT_GE(d4open_table("PLAXON3"), 0);
    // All four indexes are attached before the write so that they stay in step with the table; the
    // deletion mark is then the one thing that sets record 7 apart.
    for (const char* index : {"PLX32", "PLX33", "PLX34", "PLX35"}) ASSERT_GE(i4attach(index), 0);
    ASSERT_EQ(d4goto_record(7), 0);
    ASSERT_GE(d4set_deleted(true), 0);
    ASSERT_GE(d4write_record(), 0);
  });
}

void write_bytes(const fs::path& file, long offset, const std::string& bytes) {
  // Opening for both reading and writing keeps the existing contents; writing alone would empty
  // the file first.
  std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
  io.seekp(offset);
  io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Spoils a leaf of PLX33 (any block but the header and the root): its key
// count claims far more keys than a block holds.
void spoil_plx33_leaf(const fs::path& dir) {
  std::unique_ptr<engine::NdxFile> ndx;
  ASSERT_TRUE(engine::NdxFile::open((dir / "PLX33.NDX").string(), &ndx).ok);
  const uint32_t root = ndx->header().root;
  // Block 0 is the header, so with the root there must be at least one more block to spoil.
  ASSERT_GE(ndx->header().block_count, 3u);
  ndx.reset();
  const uint32_t leaf = root == 1 ? 2 : 1;
  // Blocks are 512 bytes and the count is stored low byte first, so ff 7f reads as 32767 keys.
  // With the root in block 1 the leaf taken is block 2, at byte 1024.
  write_bytes(dir / "PLX33.NDX", 512L * leaf, std::string("\xff\x7f", 2));
}

// Swaps the accounts of two postings behind PLX33's back: every record is
// still listed once, and as many entries as records, but two of them under
// the other's key.
void swap_accounts_behind_plx33(const fs::path& dir) {
  with_engine(dir, [] {
    ASSERT_GE(d4open_table("PLAXON3"), 0);
    ASSERT_GE(i4attach("PLX32"), 0);
    const int account = f4ref("ACC_NO");
    long first = 0, second = 0;
    ASSERT_EQ(d4goto_record(5), 0);
    first = f4as_int(account);
    long other = 6;
    // Looks for the first later record with another account. Should none differ, the last one read
    // still equals the first, and ASSERT_NE below stops the swap.
    for (; other <= d4record_count(); ++other) {
      ASSERT_EQ(d4goto_record(other), 0);
      if (f4as_int(account) != first) break;
    }
    second = f4as_int(account);
    ASSERT_NE(first, second);
    // The search left the other record as the current one, so it is written first; then record 5
    // is fetched again for its half. With accounts 101 and 102, say, record 5 now holds 102 while
    // PLX33 lists it under 101.
    ASSERT_GE(f4put_int(account, first), 0);
    ASSERT_GE(d4write_record(), 0);
    ASSERT_EQ(d4goto_record(5), 0);
    ASSERT_GE(f4put_int(account, second), 0);
    ASSERT_GE(d4write_record(), 0);
  });
}

// PLX33 made anew on another key: a sound tree in the wrong order.
std::function<void(const fs::path&)> remake_plx33_on(const char* expression) {
  return [expression](const fs::path& dir) {
    fs::remove(dir / "PLX33.NDX");
    // The table is opened first because i4create builds its keys from the current table's records.
    with_engine(dir, [expression] {
      ASSERT_GE(d4open_table("PLAXON3"), 0);
      ASSERT_GE(i4create("PLX33", expression), 0);
    });
  };
}

// The lambda holds its own copy of the bytes. A string made from a plain literal ends at its first
// zero byte, so zeros cannot be passed that way.
std::function<void(const fs::path&)> set_bytes(const char* file, long offset, std::string bytes) {
  return [=](const fs::path& dir) { write_bytes(dir / file, offset, bytes); };
}

// PLAXON3 with a field the books do not define, its records and indexes
// otherwise sound.
void add_field_to_plaxon3(const fs::path& dir) {
  with_engine(dir, [] {
    // The new field goes last, so the books' own fields keep their order and the record grows from
    // 73 bytes to 83.
    std::vector<d4field_def> fields = book_table_named("PLAXON3")->fields;
    fields.push_back({"EXTRA", 'C', 10, 0});
    ASSERT_EQ(d4create_table("WIDER", fields), 0);
    ASSERT_GE(d4open_table("WIDER"), 0);
    ASSERT_GE(d4open_table("PLAXON3"), 0);
    const long count = d4record_count();
    for (long n = 1; n <= count; ++n) {
      // Each turn switches to PLAXON3 to read and to WIDER to write. The values cross over as text
      // in a vector, since field calls work on the current table.
      ASSERT_GE(d4open_table("PLAXON3"), 0);
      ASSERT_EQ(d4goto_record(n), 0);
      std::vector<std::string> values;
      for (const d4field_def& f : fields)
        if (f.name != "EXTRA") values.push_back(f4as_text(f4ref(f.name.c_str())));
      ASSERT_GE(d4open_table("WIDER"), 0);
      d4blank_record();
      for (size_t i = 0; i < values.size(); ++i)
        f4put_text(f4ref(fields[i].name.c_str()), values[i].c_str());
      ASSERT_GE(d4add_record(), 0);
    }
  });
  // Done once with_engine has closed both tables. Record numbers and indexed values are unchanged,
  // so the existing indexes still fit.
  fs::rename(dir / "WIDER.DBF", dir / "PLAXON3.DBF");
}

struct DamageCase {
  const char* name;
  std::function<void(const fs::path&)> damage;
  std::vector<std::string> faults;  // each must appear in the check's errors
  // True expects reindex and the next check to succeed. False expects both to fail and reindex to
  // name PLAXON3.DBF, so such a case must damage that table.
  bool reindex_repairs;
};

TEST(BooksCheck, FindsEachDamageAndReindexRepairsWhatItCan) {
  const long n = 180;  // the postings of the usual demo
  const std::string after = std::to_string(n + 1);
  const DamageCase cases[] = {
      {"appended behind the indexes'", [](const fs::path& d) { append_unindexed(d, 1); },
       {"PLX32.NDX: record " + after + " is missing", "PLX33.NDX: record " + after + " is missing",
        "PLX34.NDX: record " + after + " is missing",
        "PLX35.NDX: record " + after + " is missing"},
       true},
      {"many appended: faults cut short", [](const fs::path& d) { append_unindexed(d, 40); },
       {"PLX33.NDX: record " + after + " is missing", "faults more"},
       true},
      {"changed behind PLX33", change_account_behind_plx33,
       {"PLX33.NDX: record 5 is listed under", "but its key is 777"},
       true},
      {"two accounts swapped behind PLX33", swap_accounts_behind_plx33,
       {"PLX33.NDX: record 5 is listed under", "is listed under"}, true},
      {"index file removed", [](const fs::path& d) { fs::remove(d / "PLX34.NDX"); },
       {"PLX34.NDX: missing"},
       true},
      {"leaf spoilt", spoil_plx33_leaf, {"PLX33.NDX"}, true},
      {"table cut short", [](const fs::path& d) { fs::resize_file(d / "PLAXON3.DBF", 2000); },
       {"PLAXON3.DBF"},
       false},
      {"records beyond the header's count",
       [](const fs::path& d) {
         // Adds 3 * 73 = 219 bytes, the size of three records, and leaves the header's count at
         // 180.
         std::ofstream(d / "PLAXON3.DBF", std::ios::app | std::ios::binary) << std::string(3 * 73, ' ');
       },
       {"PLAXON3.DBF"},
       false},
      {"index of the wrong key type", remake_plx33_on("STR(ACC_NO,3)"),
       {"PLX33.NDX: key expression is 'STR(ACC_NO,3)', the books define 'ACC_NO'; key type is "
        "character, the books define numeric; key length is 3, the books define 8"},
       true},
      {"index on another field", remake_plx33_on("NL_NO"),
       {"PLX33.NDX: key expression is 'NL_NO', the books define 'ACC_NO'"},
       true},
      {"index on the date of today", remake_plx33_on("DATE()"),
       {"PLX33.NDX: key expression is 'DATE()', the books define 'ACC_NO'"},
       true},
      {"index on a constant", remake_plx33_on("1/0"),
       {"PLX33.NDX: key expression is '1/0', the books define 'ACC_NO'"},
       true},
      {"index marked unique", set_bytes("PLX34.NDX", 23, "\x01"),
       {"PLX34.NDX: marked unique, the books define it not unique"},
       true},
      {"index of another key length", set_bytes("PLX32.NDX", 12, "\x07"),
       {"PLX32.NDX: key length is 7, the books define 6"},
       true},
      // What an interrupted rebuild or a full disk used to leave.
      {"index header counting blocks beyond the file", set_bytes("PLX33.NDX", 4, "\xff\xff"),
       {"PLX33.NDX: index file is damaged: the header counts 65535 blocks"},
       true},
      {"index whose root never reached the file",
       [](const fs::path& d) { fs::resize_file(d / "PLX35.NDX", 512); },
       {"PLX35.NDX: index file is damaged"},
       true},
      {"index without even a header",
       [](const fs::path& d) { fs::resize_file(d / "NAM22.NDX", 100); },
       {"NAM22.NDX: index file is damaged: no header block"},
       true},
      {"an append cut off before its count",
       [](const fs::path& d) {
         // Takes off the last byte, where dBASE tables keep the 0x1a end mark, then adds 1 + 72
         // bytes and a new mark. The file is longer by exactly one 73-byte record, which the
         // header does not count.
         fs::resize_file(d / "PLAXON3.DBF", fs::file_size(d / "PLAXON3.DBF") - 1);
         std::ofstream(d / "PLAXON3.DBF", std::ios::app | std::ios::binary)
             << ' ' << std::string(72, 'X') << '\x1a';
       },
       {"PLAXON3.DBF: an unfinished record stands after its 180 records"},
       false},
      {"table with a field the books do not define", add_field_to_plaxon3,
       {"PLAXON3.DBF: field EXTRA (C 10,0) is not one of the books' fields: the records are 83 "
        "bytes, the books' 73"},
       false},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // New books for each case, so one damage cannot mask or add to another.
    ScratchDir scratch;
    ASSERT_EQ(run_books({"demo", scratch.str()}).status, 0);
    c.damage(scratch.path());
    const auto checked = run_books({"check", scratch.str()});
    EXPECT_EQ(checked.status, 1);
    for (const std::string& fault : c.faults) {
      EXPECT_NE(checked.err.find(fault), std::string::npos) << fault << "\n" << checked.err;
    }
    // No damage in the list may be reported in these words, not even where bytes were added past
    // the last record.
    EXPECT_EQ(checked.err.find("bytes beyond"), std::string::npos) << checked.err;
    // Reindex mends what it can; what it cannot mend it names, and fails.
    const auto reindexed = run_books({"reindex", scratch.str()});
    const auto again = run_books({"check", scratch.str()});
    if (c.reindex_repairs) {
      EXPECT_EQ(reindexed.status, 0) << reindexed.err;
      EXPECT_EQ(again.status, 0) << again.err;
    } else {
      EXPECT_EQ(reindexed.status, 1);
      EXPECT_NE(reindexed.err.find("PLAXON3.DBF: "), std::string::npos) << reindexed.err;
      EXPECT_EQ(again.status, 1);
    }
  }
}

TEST(BooksCheck, DeletedRecordsStayInTheIndexesUntilPacked) {
  ScratchDir scratch;
  ASSERT_EQ(run_books({"demo", scratch.str()}).status, 0);
  mark_deleted_with_indexes(scratch.path());
  const auto checked = run_books({"check", scratch.str()});
  // Record 7 is marked deleted yet still listed in all four indexes, and the check must not call
  // that a fault.
  EXPECT_EQ(checked.status, 0) << checked.err;
}

// The engine's own messages and the tool's faults share one stream, each a
// line of its own, in the order they happened.
TEST(BooksReindex, EngineMessagesAndFaultsAreOneALineInOneStream) {
  ScratchDir scratch;
  ASSERT_EQ(run_books({"demo", scratch.str()}).status, 0);
  std::ofstream(scratch / "NAMES2.DBF", std::ios::app | std::ios::binary) << std::string(300, 'X');
  for (const char* command : {"check", "reindex"}) {
    SCOPED_TRACE(command);
    std::ostringstream out, err;
    // Called in this process with string streams, so engine messages and faults land in err in the
    // order they were written.
    EXPECT_EQ(books_run({command, scratch.str()}, out, err), 1);
    const std::string text = err.str();
    // The search text spans the line break, so the tool's line has to follow the engine's directly
    // with nothing between.
    EXPECT_NE(text.find("Error Number: 300  Data File is Damaged  NAMES2.DBF: the file holds records "
                        "beyond its record count\nNAMES2.DBF: "),
              std::string::npos)
        << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(line.starts_with("Error Number: ") || line.starts_with("NAMES2.DBF: ") ||
                  line.starts_with("NAM2") || line.starts_with("books "))
          << line;
    }
  }
}

// Books that cannot be written are said to be read-only, and nothing is
// touched. (Root may write anything: the tool then runs as nobody.)
TEST(BooksReindex, ReadOnlyBooksAreSaidToBeReadOnly) {
  ScratchDir scratch;
  ASSERT_EQ(run_books({"demo", scratch.str()}).status, 0);
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::directory_iterator(scratch.path())) {
    before[entry.path().filename()] = read_text(entry.path());
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  std::vector<std::string> argv = {books_test::books_binary(), "reindex", scratch.str()};
  // setpriv goes in front so that the books command line becomes its arguments; it gives up root's
  // ids and groups and then runs that command.
  if (::geteuid() == 0)
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  const auto reindexed = books_test::run_program(argv);
  EXPECT_EQ(reindexed.status, 1);
  EXPECT_NE(reindexed.err.find("OPTION2.DBF: the books are read-only: OPTION2.DBF cannot be written "
                               "(Permission denied); nothing was rebuilt"),
            std::string::npos)
      << reindexed.err;
  // Lack of permission must not be mistaken for damage to an index.
  EXPECT_EQ(reindexed.err.find("Index File is Damaged"), std::string::npos) << reindexed.err;
  for (const auto& [name, bytes] : before) EXPECT_EQ(read_text(scratch / name), bytes) << name;
  fs::permissions(scratch.path(), fs::perms::owner_all);
}

}  // namespace
