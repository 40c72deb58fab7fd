/*
 * Turns the words after the program name into a books_command, and supplies the usage text that
 * goes with it. The first word chooses the command; the rest are walked once, each being an
 * option, its number or the directory. The result is built in a local and copied to *command only
 * after the last test has passed, so a failed parse leaves the caller's command as it was.
 */
#include "tools/books_command_line.h"

#include <charconv>

#include "tools/books_extras.h"

namespace {

// The largest demo: a ledger of ten million postings is far beyond any
// small business and still fits the record count of a table.
constexpr long kMostPostings = 10'000'000;

bool parse_count(const std::string& text, long* count) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  // from_chars accepts a leading minus, so "-5" parses and is turned away by the range test. "12x"
  // stops short of the end, and empty text gives an error code.
  if (ec != std::errc() || stop != end || value < 0 || value > kMostPostings) return false;
  *count = value;
  return true;
}

}  // namespace

std::string books_usage() {
  return "usage: books new DIR                 create empty books in DIR\n"
         "       books demo DIR [--postings N] create books of a small business in DIR\n"
         "       books check DIR               verify the tables and indexes in DIR\n"
         "       books reindex DIR             rebuild every index in DIR\n" +
         books_extras_usage() + "Each command tells more with --help.\n";
}

bool books_parse_command_line(const std::vector<std::string>& words, books_command* command,
                              std::string* error) {
  if (words.empty()) {
    *error = "no command given";
    return false;
  }
  const std::string& verb = words[0];
  books_command parsed;
  if (verb == "new") {
    parsed.kind = books_command_kind::new_books;
  } else if (verb == "demo") {
    parsed.kind = books_command_kind::demo;
  } else if (verb == "check") {
    parsed.kind = books_command_kind::check;
  } else if (verb == "reindex") {
    parsed.kind = books_command_kind::reindex;
  } else {
    *error = "unknown command '" + verb + "'";
    return false;
  }
  bool have_directory = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (parsed.kind == books_command_kind::demo && word == "--postings") {
      // A negative value means not given yet. parse_count stores only 0 and up, so even
      // "--postings 0" counts as given.
      if (parsed.postings >= 0) {
        *error = "--postings given twice";
        return false;
      }
      if (i + 1 == words.size() || !parse_count(words[i + 1], &parsed.postings)) {
        *error = "--postings needs a whole number from 0 to " + std::to_string(kMostPostings);
        return false;
      }
      // Steps over the number, which would otherwise be taken for the directory.
      ++i;
    } else if (word.size() > 1 && word[0] == '-') {
      *error = "unknown option '" + word + "'";
      return false;
    } else if (have_directory) {
      *error = "more than one directory given";
      return false;
    } else if (word.empty()) {
      *error = "the directory name is empty";
      return false;
    } else {
      parsed.directory = word;
      have_directory = true;
    }
  }
  if (!have_directory) {
    *error = verb + ": no directory given";
    return false;
  }
  *command = parsed;
  return true;
}
