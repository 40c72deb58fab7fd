// The words of one of the books tool's further commands: its plain words
// (directory, files) and its options, each option known in advance as a
// switch or as one that takes a value ("-o FILE", "--periods 1-3").
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

struct books_arguments {
  std::vector<std::string> plain;               // in the order given
  std::map<std::string, std::string> options;   // a switch maps to ""
  bool has(const std::string& option) const { return options.count(option) != 0; }
  std::string value(const std::string& option) const {
    const auto found = options.find(option);
    return found == options.end() ? "" : found->second;
  }
};

struct books_option_spec {
  std::set<std::string> switches;     // "--cash"
  std::set<std::string> with_value;   // "-o", "--periods"
};

// Parses `words` (after the command's name). False with a reason for an
// unknown option, an option given twice, a value missing, an empty word, or
// more plain words than `most_plain` / fewer than `least_plain`.
bool books_parse_arguments(const std::vector<std::string>& words, const books_option_spec& spec,
                           size_t least_plain, size_t most_plain, books_arguments* parsed,
                           std::string* error);
