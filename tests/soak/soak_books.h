// The books the soaks run on: small demo books in a scratch folder, with a
// fixed clock, and what a soak finds in them from outside the program: the
// ledger's record count as the file's header holds it, whether records are
// in each ledger index as the files on disk hold them, and the books check
// once the program has closed them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/d4.h"
#include "engine/ndx.h"
#include "tests/ledger/ledger_fixture.h"
#include "tools/books_check.h"
#include "tools/books_demo.h"

namespace soak_test {

using ledger_test::ScratchBooks;

inline constexpr long kDemoPostings = 40;

class SoakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // On memory where there is some: the program syncs the books whenever
    // it waits for a key, which on a disk would be most of the run's time.
    if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
    books_.emplace();
    clock_set_fixed(&ledger_test::kToday);
    d4engine_start();
    std::string error;
    ASSERT_TRUE(make_demo_books(kDemoPostings, &error)) << error;
    d4close_every();
    ledger_test::fresh_screen();
  }
  void TearDown() override {
    d4close_every();
    script_stop();
    w4reset_all();
    e4set_error_hook(nullptr);
    clock_set_fixed(nullptr);
    books_.reset();
  }

  // The books check, the program's tables closed first.
  static std::string check_books() {
    d4close_every();
    d4engine_start();
    const books_check_result checked = books_check();
    d4close_every();
    std::string out;
    for (const books_fault& f : checked.faults) out += f.file + ": " + f.what + "\n";
    return out;
  }

  std::optional<ScratchBooks> books_;
};

// The record count in PLAXON3.DBF's header, as another reader finds it.
inline long ledger_count_on_disk() {
  std::ifstream in("PLAXON3.DBF", std::ios::binary);
  std::array<unsigned char, 8> head{};
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  return long(head[4]) | long(head[5]) << 8 | long(head[6]) << 16 | long(head[7]) << 24;
}

// Records among [from, to] missing from a ledger index file on disk, as
// "PLX33.NDX record 41"; empty when all four hold them all.
inline std::string missing_from_indexes(long from, long to) {
  std::string out;
  for (const char* name : {"PLX32.NDX", "PLX33.NDX", "PLX34.NDX", "PLX35.NDX"}) {
    std::unique_ptr<engine::NdxFile> ndx;
    std::vector<std::pair<std::vector<uint8_t>, uint32_t>> entries;
    if (!engine::NdxFile::open(name, &ndx).ok || !ndx->check(&entries).ok) {
      out += std::string(name) + " unreadable\n";
      continue;
    }
    std::set<uint32_t> held;
    for (const auto& e : entries) held.insert(e.second);
    for (long n = from; n <= to; ++n)
      if (!held.count(uint32_t(n))) out += std::string(name) + " record " + std::to_string(n) + "\n";
  }
  return out;
}

}  // namespace soak_test
