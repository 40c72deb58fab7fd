// books journal: hledger and ledger-cli read the journal back and give the
// trial balance's figures and every account's balance, to the penny, as the
// dbf module sums them from the tables; awkward names, undated and deleted
// postings still make a journal both read.
#include <gtest/gtest.h>

#include "engine/file_lock.h"
#include "tests/tools/books_fixture.h"

namespace {

using namespace books_test;

// Writes journals with books journal and has a script compare them with the tables they came from,
// once on large demo books and once on four postings chosen for their awkward names, dates and
// marks. The small books come from make_books, and mark_deleted then changes one record before the
// journal is made. The other tests cover where the journal goes: to standard output without -o,
// and nowhere at all when the command fails.
TEST(BooksJournal, HledgerAndLedgerAgreeWithTheBooksOnLargeBooks) {
  ScratchDir scratch;
  const std::string dir = (scratch / "books").string();
  ASSERT_EQ(run_books({"demo", dir, "--postings", "100000"}).status, 0);
  const std::string journal = (scratch / "books.journal").string();
  const auto made = run_books({"journal", dir, "-o", journal});
  ASSERT_EQ(made.status, 0) << made.err;
  const auto check =
      run_program({kSystemPython, script_path("ledger_sums_dbf.py"), "journal", dir, journal});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// Sets the deleted mark on one record, counted from 1, and writes it back with the four indexes
// attached. A failed ASSERT returns from this helper only and the calling test runs on, though it
// is still reported as failed.
void mark_deleted(const std::filesystem::path& dir, long record) {
  InDirectory here(dir);
  ASSERT_GE(d4engine_start(), 0);
  ASSERT_GE(d4open_table("PLAXON3"), 0);
  for (const char* index : {"PLX32", "PLX33", "PLX34", "PLX35"}) ASSERT_GE(i4attach(index), 0);
  ASSERT_EQ(d4goto_record(record), 0);
  d4set_deleted(true);
  ASSERT_GE(d4write_record(), 0);
  d4close_every();
}

TEST(BooksJournal, AwkwardNamesDatesAndMarksStillMakeAJournalBothRead) {
  ScratchDir scratch;
  const auto dir = scratch / "books";
  // Holds what a journal cannot take as it stands: a CP437 byte for the accented letter, two
  // spaces, which would end an account name, and a semicolon, which would begin a comment. The
  // text expected below has the letter in UTF-8, one space and a comma.
  demo_name cafe{"Caf\x82  Rouge;A", {}, 101, 0};  // 15 characters, the width
  // A colon divides an account from its sub-account in a journal, so it is expected back as a
  // hyphen.
  demo_name odd{"Rent: the shop", {}, 0, 140};
  // Only the first posting has a real date. The others have none, a month 13 and a 29 February
  // outside a leap year, and all three are expected under 1900-01-01. The second has no reference
  // or details either, so its record number stands in as the description.
  make_books(dir,
             {
                 posting(101, 1, 5, 100.00, 17.50, 0, 0, 0, 1, "SI1", "Tables; chairs", "20260430"),
                 posting(1, 1, 1, 0, 0, 500.00, 0, 1, 140, "", "", ""),             // undated
                 posting(1, 1, 0, 12.34, 0, 0, 0, 0, 400, "BANK", "Interest", "20261399"),
                 posting(501, 2, 1, 0, 0, 80.00, 14.00, 0, 40, "PI7", "Timber", "20260229"),
             },
             {cafe, odd});
  // Record 3 is the Interest posting; it is expected to stay in the journal with a deleted tag.
  mark_deleted(dir, 3);
  const std::string journal = (scratch / "j.journal").string();
  const auto made = run_books({"journal", dir.string(), "-o", journal});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string text = read_text(journal);
  for (const char* expected : {
           "2026-04-30 SI1 Tables, chairs  ; period:1, vat:5, reconciled:0, record:1\n",
           "    Sales ledger:101 Caf\xC3\xA9 Rouge,A  ",
           "    Nominal:140 Rent- the shop",
           "1900-01-01 record 2  ; period:1, vat:1, reconciled:1, record:2, undated:\n",
           "1900-01-01 BANK Interest  ; period:1, vat:0, reconciled:0, record:3, deleted:, "
           "undated:20261399\n",
           "1900-01-01 PI7 Timber",  // 2026 is no leap year
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  // Amounts end in column 56, whatever the width of the account's name.
  EXPECT_NE(text.find("    VAT:Paid:Code 1" + std::string(31, ' ') + "\xC2\xA3" "14.00\n"),
            std::string::npos);
  const auto check = run_program(
      {kSystemPython, script_path("ledger_sums_dbf.py"), "journal", dir.string(), journal});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST(BooksJournal, StandardOutputUnlessAFileIsNamed) {
  ScratchDir scratch;
  make_books(scratch / "books", {posting(101, 1, 5, 10, 1.75, 0, 0, 0)});
  const auto run = run_books({"journal", (scratch / "books").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // No names were given to make_books, so the account shows as its number alone, followed by the
  // two spaces that end an account name.
  EXPECT_NE(run.out.find("    Sales ledger:101  "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("    VAT:Received:Code 5"), std::string::npos) << run.out;
}

TEST(BooksJournal, FailuresLeaveNoFileBehind) {
  ScratchDir scratch;
  make_books(scratch / "books", {posting(101, 1, 5, 10, 1.75, 0, 0, 0)});
  std::filesystem::create_directory(scratch / "empty");
  // Made beforehand and left empty, so that anything found in it at the end was left by a failed
  // run.
  std::filesystem::create_directory(scratch / "out");
  const std::string out = (scratch / "out/j.journal").string();
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"journal", (scratch / "empty").string(), "-o", out}, "no books here"},
      {{"journal", (scratch / "none").string(), "-o", out}, "no such folder"},
      {{"journal", (scratch / "books").string(), "-o", (scratch / "no/such/j").string()},
       "cannot be written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const auto run = run_books(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  {
    // Held in a block of its own around both commands, which must each give up with status 1 while
    // the table is locked.
    engine::FileLock held;  // as ledger holds the ledger table while it runs
    ASSERT_EQ(held.acquire((scratch / "books/PLAXON3.DBF").string()),
              engine::FileLock::Result::locked);
    const std::string books = (scratch / "books").string();
    for (const auto& args : {std::vector<std::string>{"journal", books, "-o", out},
                             std::vector<std::string>{"vat-return", books, "--periods", "1-3"}}) {
      const auto run = run_books(args);
      EXPECT_EQ(run.status, 1) << args[0];
      EXPECT_NE(run.err.find("File in use by another program"), std::string::npos) << run.err;
    }
  }
  // Looked at once, after the failures for missing books and for the locked table, since those
  // journal runs all name the same output file.
  EXPECT_TRUE(folder_listing(scratch / "out").empty());
}

}  // namespace
