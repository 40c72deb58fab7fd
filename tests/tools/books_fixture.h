// Small books made by hand for the tests of the commands that take the books
// elsewhere: new books with the postings and names given, written through
// the engine with every index open, so that books check finds them sound.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "data/book_files.h"
#include "engine/d4.h"
#include "tests/tools/books_scratch.h"
#include "tools/books_posting_writer.h"

namespace books_test {

inline void make_books(const std::filesystem::path& dir, const std::vector<demo_posting>& postings,
                       const std::vector<demo_name>& names = {}) {
  std::filesystem::create_directories(dir);
  InDirectory here(dir);
  ASSERT_GE(d4engine_start(), 0);
  std::string error;
  ASSERT_TRUE(create_new_books(&error)) << error;
  ASSERT_GE(d4open_table("PLAXON3"), 0);
  for (const char* index : {"PLX32", "PLX33", "PLX34", "PLX35"}) ASSERT_GE(i4attach(index), 0);
  posting_fields fields;
  ASSERT_TRUE(posting_fields_resolve(&fields));
  for (const demo_posting& p : postings) ASSERT_GE(posting_append(fields, p), 0);
  ASSERT_GE(d4open_table("NAMES2"), 0);
  for (const char* index : {"NAM21", "NAM22", "NAM23"}) ASSERT_GE(i4attach(index), 0);
  const char* lines[] = {"NADD1", "NADD2", "NADD3", "NADD4"};
  for (const demo_name& n : names) {
    d4blank_record();
    ASSERT_GE(f4put_text(f4ref("ALLNAMES"), n.name.c_str()), 0);
    for (int i = 0; i < 4; ++i) f4put_text(f4ref(lines[i]), n.lines[i].c_str());
    ASSERT_GE(f4put_int(f4ref("ACCOUNT"), n.account), 0);
    ASSERT_GE(f4put_int(f4ref("NOMINAL_NO"), n.nominal), 0);
    ASSERT_GE(d4add_record(), 0);
  }
  d4close_every();
}

// A posting in few words: amounts in pounds.
inline demo_posting posting(int account, int period, int vat_code, double net_received,
                            double vat_received, double net_paid, double vat_paid,
                            int reconciled, int nominal = 1, const char* reference = "REF",
                            const char* details = "Details", const char* date = "20260415") {
  return {.reference = reference, .account = account, .date = date, .period = period,
          .details = details, .vat_code = vat_code, .net_received = net_received,
          .vat_received = vat_received, .net_paid = net_paid, .vat_paid = vat_paid,
          .nominal = nominal, .reconciled = reconciled};
}

inline bool exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

inline std::vector<std::string> folder_listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

constexpr const char* kSystemPython = "/usr/bin/python3";  // the one with python3-dbf

}  // namespace books_test
