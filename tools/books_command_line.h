// The command line of the books tool: which command, on which directory.
//
// Parsing only looks at the words; whether DIR is usable is decided later,
// before anything is touched (books_run.h).
#pragma once

#include <string>
#include <vector>

enum class books_command_kind { new_books, demo, check, reindex };

struct books_command {
  books_command_kind kind = books_command_kind::check;
  std::string directory;
  long postings = -1;  // demo: how many postings; -1 for the usual small set
};

// The usage text, one line per command, ending in a newline.
std::string books_usage();
// Parses the words after the program name. Returns false with a short reason
// in *error for anything not in the usage.
bool books_parse_command_line(const std::vector<std::string>& words, books_command* command,
                              std::string* error);
