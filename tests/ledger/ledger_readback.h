// The ledger table read back after postings: its records as our engine and
// as Python's dbf module read them, the four ledger indexes as Perl's XBase
// walks them, and the books checker's verdict on the scratch books.
//
// Records are lines of their fields joined by "|", as read_ledger.py prints
// them: dates as CCYYMMDD, amounts with two decimals, blank fields as "-".
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/d4.h"
#include "data/book_handles.h"
#include "tests/ledger/run_program.h"

namespace ledger_test {

// The ledger's records through the engine, in record order.
inline std::vector<std::string> engine_records() {
  const BookHandles& b = book_handles;
  const int fields[] = {b.cashref2, b.acc_no,  b.date,    b.period,  b.details, b.vat_code,
                        b.netrecd,  b.vatrecd, b.netpaid, b.vatpaid, b.nl_no,   b.bank_rec};
  std::vector<std::string> out;
  const int previous = d4pick_table(b.ledger_table);
  for (long n = 1; n <= d4record_count(); ++n) {
    d4goto_record(n);
    std::string line;
    for (const int f : fields) {
      std::string text = f4as_text(f);
      const bool blank = text.find_first_not_of(' ') == std::string::npos;
      if (f != fields[0]) line += "|";
      if (f4type(f) == 'C') {
        line += text.substr(0, text.find_last_not_of(' ') + 1);
      } else if (blank) {
        line += "-";
      } else if (f4type(f) == 'N') {
        char number[32];
        if (f4decimals(f) > 0)
          std::snprintf(number, sizeof number, "%.2f", f4as_double(f));
        else
          std::snprintf(number, sizeof number, "%ld", f4as_int(f));
        line += number;
      } else {
        line += text;
      }
    }
    out.push_back(line + (d4is_deleted() ? "|*" : ""));
  }
  d4pick_table(previous);
  return out;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The ledger's records as the dbf module reads them; the books must be closed.
inline std::vector<std::string> python_records(const std::string& dir) {
  const ProgramRun read = run_program("cd " + shell_quoted(dir) + " && /usr/bin/python3 " +
                                      shell_quoted(source_file("tests/ledger/read_ledger.py")) + " 2>&1");
  if (read.status != 0) return {"read_ledger.py failed: " + read.out};
  return lines_of(read.out);
}

// "PLX32.NDX 3 1,2,3 ordered" and so on for the four ledger indexes, as
// XBase::Index walks them; the books must be closed.
inline std::string index_walks(const std::string& dir) {
  const ProgramRun walk = run_program("cd " + shell_quoted(dir) + " && /usr/bin/perl " +
                                      shell_quoted(source_file("tests/ledger/walk_indexes.pl")) +
                                      " PLX32.NDX PLX33.NDX PLX34.NDX PLX35.NDX 2>&1");
  return walk.out;
}

// What the four index walks print when every index holds records 1 to n.
inline std::string all_indexed(int n) {
  std::string records;
  for (int i = 1; i <= n; ++i) records += (i > 1 ? "," : "") + std::to_string(i);
  std::string out;
  for (const char* index : {"PLX32.NDX", "PLX33.NDX", "PLX34.NDX", "PLX35.NDX"})
    out += std::string(index) + " " + std::to_string(n) + " " + records + " ordered\n";
  return out;
}

// `books check` on the books; the books must be closed.
inline ProgramRun books_check(const std::string& dir) {
  return run_program(shell_quoted(built_program("tools/books")) + " check " + shell_quoted(dir) + " 2>&1");
}

// The books hold exactly `records`, in order: as the engine reads them now
// and, once the books are closed (here), as the dbf module reads them, with
// every record in all four ledger indexes in key order and the books checker
// content.
inline void expect_books_hold(const std::string& dir, const std::vector<std::string>& records) {
  EXPECT_EQ(engine_records(), records);
  d4close_every();
  EXPECT_EQ(python_records(dir), records);
  EXPECT_EQ(index_walks(dir), all_indexed(int(records.size())));
  const ProgramRun check = books_check(dir);
  EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace ledger_test
