// extrarep under a long run of random keys (100,000 by default): it never
// ends the process, every file but the options record (and the printer
// spool) is byte for byte as it was, the books check sound at the end, and
// resident memory after the last key is within a little of what it was after
// the first tenth.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "extrarep/report_texts.h"
#include "extrarep/reports_menu.h"
#include "extrarep/start_up.h"
#include "platform/dos_handles.h"
#include "tests/soak/soak_books.h"
#include "tests/support/soak.h"

namespace soak_test {
namespace {

constexpr long kKeys = 100000;
constexpr long kMemoryGrowthKib = 1024;

// Every book file but the options record, with its bytes.
std::map<std::string, std::string> files_extrarep_leaves() {
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name == "OPTION2.DBF" || name == "OPT2.NDX" || name == "PRINTER.PRN") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    out[name] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return out;
}

using ExtrarepSoakTest = SoakTest;

TEST_F(ExtrarepSoakTest, RandomKeysChangeNothingButTheOptionsAndKeepMemoryFlat) {
  const auto before = files_extrarep_leaves();
  ASSERT_EQ(d4engine_start_sized(3, 8, 50, 1000, 200000), 0);  // extrarep's capacities
  ASSERT_TRUE(open_extra_books());
  use_extrarep_report_texts();
  const long keys = plaxon_test::soak_keys(kKeys);
  long memory_at_tenth = 0, memory_at_end = 0;
  // What each report shows at some point: the run reaches them all (and
  // the printer: see PRINTER.PRN below).
  plaxon_test::ScreensReached reached{"NOMINAL LEDGER BALANCES", "OUTSTANDING ACCOUNTS ANALYSIS",
                                       "MONTHLY VAT ANALYSIS", "VAT Analysis by bank payment or receipt",
                                       "VAT Summary", "BALANCE SHEET"};
  plaxon_test::Soak soak(19930305, "Q Quit Extra reports Menu", [&](long read) {
    reached.note(screen_dump());
    if (read == keys / 10) memory_at_tenth = plaxon_test::resident_kib();
    if (read == keys) memory_at_end = plaxon_test::resident_kib();
  });
  soak.run(keys, [] { extra_reports_menu(); });
  EXPECT_EQ(soak.keys_read(), keys);
  EXPECT_EQ(reached.missing(), "") << "never reached";
  dos_close_printer();
  std::error_code no_spool;
  EXPECT_GT(std::filesystem::file_size("PRINTER.PRN", no_spool), 0u) << "nothing was printed";
  d4close_every();
  dos_close_printer();
  EXPECT_EQ(check_books(), "");
  const auto after = files_extrarep_leaves();
  for (const auto& [name, bytes] : before) {
    const auto now = after.find(name);
    EXPECT_TRUE(now != after.end() && now->second == bytes) << name << " changed";
  }
  EXPECT_EQ(after.size(), before.size());
  if (plaxon_test::kResidentMemoryTells) {
    EXPECT_LT(memory_at_end - memory_at_tenth, kMemoryGrowthKib)
        << memory_at_tenth << " KiB after " << keys / 10 << " keys, " << memory_at_end << " after " << keys;
  }
  std::printf("extrarep soak: %ld keys, %ld menu restarts; %ld KiB resident after %ld keys, %ld KiB after %ld\n",
              soak.keys_read(), soak.restarts(), memory_at_tenth, keys / 10, memory_at_end, keys);
}

}  // namespace
}  // namespace soak_test
