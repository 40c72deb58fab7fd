// Whole screens as they must look, kept as text files of 25 rows of 80
// cells (UTF-8, code page 437 glyphs) in tests/ledger/screens, worked out
// from the layouts by hand. The tmux tests compare the real binary with the
// same files.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/scripted_console.h"
#include "tests/ledger/run_program.h"

namespace ledger_test {

inline std::vector<std::string> screen_picture(const char* name) {
  std::ifstream in(source_file("tests/ledger/screens/") + name);
  std::vector<std::string> rows;
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  rows.resize(25);
  return rows;
}

// A screen (rows joined by "\n", as screen_dump gives it) as rows.
inline std::vector<std::string> rows_of(const std::string& dump) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t end; (end = dump.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(dump.substr(start, end - start));
  rows.push_back(dump.substr(start));
  rows.resize(25);
  return rows;
}

// Every row of `screen` equals the picture's.
inline void expect_picture(const std::vector<std::string>& screen, const std::vector<std::string>& picture,
                           const char* where) {
  for (int r = 0; r < 25; ++r)
    EXPECT_EQ(screen[size_t(r)], picture[size_t(r)]) << where << ", row " << r;
}

}  // namespace ledger_test
