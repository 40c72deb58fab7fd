// The books binary as a user runs it: commands, exit status and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "data/book_files.h"
#include "tests/tools/books_scratch.h"
#include "tools/books_demo_ledger.h"

namespace {

using books_test::read_text;
using books_test::run_books;
using books_test::ScratchDir;

// The record count in a table's header, read from the file itself.
long header_record_count(const std::filesystem::path& dbf) {
  // A table's header holds its record count in bytes 4 to 7, lowest byte first. For 2501 records
  // they are C5 09 00 00: 197 + 9 * 256 = 2501.
  const std::string bytes = read_text(dbf);
  // A missing file reads as an empty string, so it ends here too; -1 can equal no count that a
  // test expects.
  if (bytes.size() < 8) return -1;
  // The cast through uint8_t matters where char is signed: C5 would otherwise widen to -59 and
  // spoil the sum.
  const auto b = [&bytes](int i) { return static_cast<long>(static_cast<uint8_t>(bytes[i])); };
  return b(4) | b(5) << 8 | b(6) << 16 | b(7) << 24;
}

// The iterator gives entries in no fixed order, so the names are sorted before a caller compares
// them with its own sorted list.
std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BooksTool, NewMakesSoundEmptyBooksInANewDirectory) {
  ScratchDir scratch;
  // Neither "clients" nor "fenwick" exists yet, so the command has to make both levels.
  const std::string dir = (scratch / "clients/fenwick").string();
  const auto made = run_books({"new", dir});
  ASSERT_EQ(made.status, 0) << made.err;
  std::vector<std::string> expected = book_file_names();
  std::sort(expected.begin(), expected.end());
  // Comparing whole lists catches a stray extra file as well as a missing one.
  EXPECT_EQ(files_in(dir), expected);
  EXPECT_EQ(header_record_count(scratch / "clients/fenwick/OPTION2.DBF"), 1);
  EXPECT_EQ(header_record_count(scratch / "clients/fenwick/PLAXON3.DBF"), 0);

  const auto checked = run_books({"check", dir});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_NE(checked.out.find("books sound"), std::string::npos) << checked.out;
}

TEST(BooksTool, NewAndDemoRefuseExistingBooks) {
  ScratchDir scratch;
  ASSERT_EQ(run_books({"demo", scratch.str()}).status, 0);
  // Kept to show that a refused command leaves the ledger's bytes as they were, not merely that it
  // reports failure.
  const std::string before = read_text(scratch / "PLAXON3.DBF");
  for (const char* command : {"new", "demo"}) {
    SCOPED_TRACE(command);
    const auto again = run_books({command, scratch.str()});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("already"), std::string::npos) << again.err;
  }
  EXPECT_EQ(read_text(scratch / "PLAXON3.DBF"), before);
}

TEST(BooksTool, BadArgumentsShowTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"help"}, {"check"}, {"demo", "d", "--postings", "lots"}, {"new", "a", "b"}};
  for (const auto& args : cases) {
    const auto run = run_books(args);
    // The first case has no arguments at all, so args[0] may be read only after the empty check.
    EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(run.err.find("usage: books new DIR"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(BooksTool, UnusableDirectoriesAreRefused) {
  ScratchDir scratch;
  { std::ofstream(scratch / "plain") << "x"; }
  // "plain" is an ordinary file: it cannot serve as the books' directory itself, nor can a
  // directory be made beneath it.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"check", (scratch / "absent").string()}, "no such directory"},
      {{"reindex", (scratch / "absent").string()}, "no such directory"},
      {{"new", (scratch / "plain").string()}, "not a directory"},
      {{"demo", (scratch / "plain/under").string()}, "cannot create"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const auto run = run_books(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // A refused check or reindex must not create the directory it was asked about.
  EXPECT_FALSE(std::filesystem::exists(scratch / "absent"));
}

TEST(BooksTool, CheckOfAnEmptyDirectoryNamesEveryMissingFile) {
  ScratchDir scratch;
  const auto run = run_books({"check", scratch.str()});
  EXPECT_EQ(run.status, 1);
  // Every name is looked for in the one run's messages, so a check that stopped at the first
  // missing file would fail here.
  for (const std::string& name : book_file_names()) {
    EXPECT_NE(run.err.find(name + ": missing"), std::string::npos) << name << "\n" << run.err;
  }
}

TEST(BooksTool, DemoMakesExactlyThePostingsAskedForAndChecksSound) {
  for (const long postings : {0L, 1L, 2L, 3L, 57L, 2501L}) {
    SCOPED_TRACE(postings);
    // Each count needs its own directory, because demo refuses one that already holds books.
    ScratchDir scratch;
    const auto made = run_books({"demo", scratch.str(), "--postings", std::to_string(postings)});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(header_record_count(scratch / "PLAXON3.DBF"), postings);
    const auto checked = run_books({"check", scratch.str()});
    EXPECT_EQ(checked.status, 0) << checked.err;
  }
  // Without --postings the demo falls back to its usual size.
  ScratchDir usual;
  ASSERT_EQ(run_books({"demo", usual.str()}).status, 0);
  EXPECT_EQ(header_record_count(usual / "PLAXON3.DBF"), kDemoSmallPostings);
}

TEST(BooksTool, DemoIsTheSameEveryTime) {
  ScratchDir first, second;
  ASSERT_EQ(run_books({"demo", first.str(), "--postings", "400"}).status, 0);
  ASSERT_EQ(run_books({"demo", second.str(), "--postings", "400"}).status, 0);
  for (const std::string& name : book_file_names()) {
    SCOPED_TRACE(name);
    // Bytes 1 to 3 of a table hold the date it was last written.
    std::string a = read_text(first / name), b = read_text(second / name);
    ASSERT_EQ(a.size(), b.size());
    if (name.ends_with(".DBF")) a.replace(1, 3, "..."), b.replace(1, 3, "...");
    // A plain truth test keeps a mismatch from printing whole binary files; the trace gives the
    // file's name.
    EXPECT_TRUE(a == b);
  }
}

}  // namespace
