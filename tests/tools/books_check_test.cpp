// books check finds each kind of damage and names the file; books reindex
// repairs what an index rebuild can repair.
#include <gtest/gtest.h>

#include <functional>

#include "engine/d4.h"
#include "engine/ndx.h"
#include "tests/tools/books_scratch.h"
#include "tools/books_posting_writer.h"

namespace {

using books_test::InDirectory;
using books_test::read_text;
using books_test::run_books;
using books_test::ScratchDir;
namespace fs = std::filesystem;

// Runs engine calls in the books' directory, closing everything afterwards so
// that the books binary can take its locks.
void with_engine(const fs::path& dir, const std::function<void()>& work) {
  InDirectory here(dir);
  ASSERT_GE(d4engine_start(), 0);
  work();
  d4close_every();
}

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
    for (const char* index : {"PLX32", "PLX33", "PLX34", "PLX35"}) ASSERT_GE(i4attach(index), 0);
    ASSERT_EQ(d4goto_record(7), 0);
    ASSERT_GE(d4set_deleted(true), 0);
    ASSERT_GE(d4write_record(), 0);
  });
}

void write_bytes(const fs::path& file, long offset, const std::string& bytes) {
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
  ASSERT_GE(ndx->header().block_count, 3u);
  ndx.reset();
  const uint32_t leaf = root == 1 ? 2 : 1;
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
    for (; other <= d4record_count(); ++other) {
      ASSERT_EQ(d4goto_record(other), 0);
      if (f4as_int(account) != first) break;
    }
    second = f4as_int(account);
    ASSERT_NE(first, second);
    ASSERT_GE(f4put_int(account, first), 0);
    ASSERT_GE(d4write_record(), 0);
    ASSERT_EQ(d4goto_record(5), 0);
    ASSERT_GE(f4put_int(account, second), 0);
    ASSERT_GE(d4write_record(), 0);
  });
}

void remake_plx33_as_text(const fs::path& dir) {
  fs::remove(dir / "PLX33.NDX");
  with_engine(dir, [] {
    ASSERT_GE(d4open_table("PLAXON3"), 0);
    ASSERT_GE(i4create("PLX33", "STR(ACC_NO,3)"), 0);
  });
}

struct DamageCase {
  const char* name;
  std::function<void(const fs::path&)> damage;
  std::vector<std::string> faults;  // each must appear in the check's errors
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
         std::ofstream(d / "PLAXON3.DBF", std::ios::app | std::ios::binary) << std::string(3 * 73, ' ');
       },
       {"PLAXON3.DBF"},
       false},
      {"index of the wrong key type", remake_plx33_as_text,
       {"PLX33.NDX: key type is character, the ledger needs numeric"},
       false},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    ASSERT_EQ(run_books({"demo", scratch.str()}).status, 0);
    c.damage(scratch.path());
    const auto checked = run_books({"check", scratch.str()});
    EXPECT_EQ(checked.status, 1);
    for (const std::string& fault : c.faults) {
      EXPECT_NE(checked.err.find(fault), std::string::npos) << fault << "\n" << checked.err;
    }
    if (c.reindex_repairs) {
      const auto reindexed = run_books({"reindex", scratch.str()});
      EXPECT_EQ(reindexed.status, 0) << reindexed.err;
      const auto again = run_books({"check", scratch.str()});
      EXPECT_EQ(again.status, 0) << again.err;
    }
  }
}

TEST(BooksCheck, DeletedRecordsStayInTheIndexesUntilPacked) {
  ScratchDir scratch;
  ASSERT_EQ(run_books({"demo", scratch.str()}).status, 0);
  mark_deleted_with_indexes(scratch.path());
  const auto checked = run_books({"check", scratch.str()});
  EXPECT_EQ(checked.status, 0) << checked.err;
}

TEST(BooksReindex, LeavesAnIndexItCannotOpenAlone) {
  ScratchDir scratch;
  ASSERT_EQ(run_books({"demo", scratch.str()}).status, 0);
  fs::resize_file(scratch / "NAM22.NDX", 100);  // not even a header
  const auto reindexed = run_books({"reindex", scratch.str()});
  EXPECT_EQ(reindexed.status, 1);
  EXPECT_NE(reindexed.err.find("NAM22.NDX"), std::string::npos) << reindexed.err;
  EXPECT_EQ(fs::file_size(scratch / "NAM22.NDX"), 100u);
  // The other tables' indexes were rebuilt all the same.
  const auto checked = run_books({"check", scratch.str()});
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.err.find("PLX3"), std::string::npos) << checked.err;
}

}  // namespace
