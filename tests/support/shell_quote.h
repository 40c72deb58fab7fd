// A word for a /bin/sh command line: any text, scratch paths from TMPDIR and
// checkout paths included, reaches the program as one argument, blanks and
// quotes and all.
#pragma once

#include <string>

namespace plaxon_test {

inline std::string shell_quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

}  // namespace plaxon_test
