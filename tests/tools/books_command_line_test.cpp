/*
 * Runs a table of command lines through books_parse_command_line and compares each result with the
 * row's expectation. An accepted row is judged by kind, directory and posting count, a refused one
 * by a fragment of its reason, so messages can be reworded around that fragment. The parser gets
 * the words after the program's name, and each row starts with a command and an error text of its
 * own.
 */
#include "tools/books_command_line.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
  std::vector<std::string> words;
  bool ok;
  books_command_kind kind;
  const char* directory;
  // -1 means that --postings was not given, which keeps it apart from an explicit 0; refused rows
  // do not use it.
  long postings;
  const char* error;  // part of the reason when refused
};

// A count of 1000 is accepted and 10000001 is over the limit; the value of twenty nines is too
// large even for a 64-bit long.
const ParseCase kCases[] = {
    {{"new", "books"}, true, books_command_kind::new_books, "books", -1, ""},
    {{"demo", "d"}, true, books_command_kind::demo, "d", -1, ""},
    {{"demo", "d", "--postings", "1000"}, true, books_command_kind::demo, "d", 1000, ""},
    {{"demo", "--postings", "0", "d"}, true, books_command_kind::demo, "d", 0, ""},
    {{"check", "/tmp/x y"}, true, books_command_kind::check, "/tmp/x y", -1, ""},
    {{"reindex", "-"}, true, books_command_kind::reindex, "-", -1, ""},
    {{}, false, {}, "", 0, "no command"},
    {{"list", "d"}, false, {}, "", 0, "unknown command 'list'"},
    {{"check"}, false, {}, "", 0, "no directory"},
    {{"check", "a", "b"}, false, {}, "", 0, "more than one directory"},
    {{"check", ""}, false, {}, "", 0, "empty"},
    {{"check", "d", "--postings", "5"}, false, {}, "", 0, "unknown option '--postings'"},
    {{"demo", "d", "--postings"}, false, {}, "", 0, "--postings needs"},
    {{"demo", "d", "--postings", "-4"}, false, {}, "", 0, "--postings needs"},
    {{"demo", "d", "--postings", "12x"}, false, {}, "", 0, "--postings needs"},
    {{"demo", "d", "--postings", "99999999999999999999"}, false, {}, "", 0, "--postings needs"},
    {{"demo", "d", "--postings", "10000001"}, false, {}, "", 0, "--postings needs"},
    {{"demo", "d", "--postings", "1", "--postings", "2"}, false, {}, "", 0, "twice"},
    {{"new", "--force", "d"}, false, {}, "", 0, "unknown option '--force'"},
};

TEST(BooksCommandLine, ParsesWhatTheUsageShowsAndNothingElse) {
  for (const ParseCase& c : kCases) {
    std::string shown;
    // Brackets make empty words visible: check with an empty directory shows as [check][].
    for (const std::string& w : c.words) shown += "[" + w + "]";
    SCOPED_TRACE(shown);
    books_command command;
    std::string error;
    ASSERT_EQ(books_parse_command_line(c.words, &command, &error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(command.kind, c.kind);
      EXPECT_EQ(command.directory, c.directory);
      EXPECT_EQ(command.postings, c.postings);
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

}  // namespace
