// Shared by the engine's table tests: a scratch folder that is the current
// directory while a test runs, an engine started afresh, every reported error
// caught, and small ledger-like tables to work on.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/d4.h"
#include "engine/dbf_file.h"
#include "engine/e4error.h"

namespace table_test {

struct Reported {
  int number;
  std::string detail;
};

inline std::vector<Reported>& reported() {
  static std::vector<Reported> r;
  return r;
}

inline void catch_error(int number, const char*, const char* detail) {
  reported().push_back({number, detail ? detail : ""});
}

inline std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every record of `table` as one scan in a single part reads it, each a
// string of the record's bytes; *result gets d4scan's result.
inline std::vector<std::string> scanned_records(int table, int* result) {
  std::vector<std::string> records;
  *result = d4scan(table, 1, [&](int, const d4scan_block& b) {
    for (long i = 0; i < b.count; ++i) records.emplace_back(reinterpret_cast<const char*>(b.record(i)), b.length);
  });
  return records;
}

// A small version of the ledger table: reference, account, date, amount.
inline const std::vector<d4field_def>& ledger_fields() {
  static const std::vector<d4field_def> f{
      {"CASHREF2", 'C', 6, 0}, {"ACC_NO", 'N', 3, 0}, {"DATE", 'D', 8, 0},
      {"NETRECD", 'N', 8, 2},  {"PAID", 'L', 1, 0},
  };
  return f;
}

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    // A fresh folder of its own, whoever else uses the temporary folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "plaxon-engine-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "no scratch folder at " << pattern;
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    reported().clear();
    d4engine_start();
    e4set_error_hook(catch_error);
  }
  void TearDown() override {
    d4close_every();
    e4set_error_hook(nullptr);
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }

  // Errors reported since the last call, as numbers.
  std::vector<int> errors() {
    std::vector<int> n;
    for (const auto& r : reported()) n.push_back(r.number);
    reported().clear();
    return n;
  }
  std::string last_detail() const { return reported().empty() ? "" : reported().back().detail; }

  // Runs `body` in a child that is killed with SIGKILL once it returns (or at
  // the write `stop_at`, when given).
  void killed_child(const std::function<void()>& body, int stop_at = 0) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      d4engine_start();
      e4set_error_hook(catch_error);
      int writes = 0;
      if (stop_at > 0)
        engine::set_write_observer([&] {
          if (++writes == stop_at) ::raise(SIGKILL);
        });
      body();
      ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
  }

  // Creates LEDGER.DBF and opens it, with ACCNO.NDX (by ACC_NO) and REF.NDX (by
  // CASHREF2) when `indexes`; REF controls. Appends the given rows.
  struct Row {
    const char* ref;
    long account;
    const char* date;
    double amount;
  };
  int make_ledger(const std::vector<Row>& rows, bool indexes = true) {
    EXPECT_EQ(d4create_table("LEDGER", ledger_fields()), r4success);
    const int t = d4open_table("LEDGER");
    EXPECT_GE(t, 0);
    if (indexes) {
      acc_ = i4create("ACCNO", "ACC_NO");
      ref_ = i4create("REF", "CASHREF2");
      EXPECT_GE(acc_, 0);
      EXPECT_GE(ref_, 0);
    }
    ref_f = f4ref("CASHREF2");
    acc_f = f4ref("ACC_NO");
    date_f = f4ref("DATE");
    net_f = f4ref("NETRECD");
    paid_f = f4ref("PAID");
    for (const auto& r : rows) append(r);
    return t;
  }
  void append(const Row& r) {
    d4blank_record();
    f4put_text(ref_f, r.ref);
    f4put_int(acc_f, r.account);
    f4put_text(date_f, r.date);
    f4put_double(net_f, r.amount);
    ASSERT_EQ(d4add_record(), r4success);
  }
  // The references of the table walked from the first record in the current order.
  std::string walk() {
    std::string out;
    for (int rc = d4first_record(); rc == r4success && !d4at_end(); rc = d4step(1)) {
      std::string ref = f4as_text(ref_f);
      while (!ref.empty() && ref.back() == ' ') ref.pop_back();
      if (!out.empty()) out += ",";
      out += ref;
    }
    return out;
  }

  std::filesystem::path home_, dir_;
  int acc_ = -1, ref_ = -1;
  int ref_f = -1, acc_f = -1, date_f = -1, net_f = -1, paid_f = -1;
};

}  // namespace table_test
