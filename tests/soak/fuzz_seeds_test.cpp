// The key-stream fuzz targets start from kept inputs (fuzz/seeds) meant to
// open the deep screens at once: the posting dialogues, every report to the
// screen and to the printer. Each is run here through the real binary from
// its key file on demo books, and what it is kept for must show: the
// postings it makes, each report's heading in its output or in the spool.
// A change to a menu or a screen that leaves a seed short fails here rather
// than making the fuzzer's start quietly shallower.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/ledger/run_program.h"
#include "tests/ledger/ledger_fixture.h"

namespace {

using ledger_test::built_program;
using ledger_test::run_program;
using ledger_test::shell_quoted;
using ledger_test::source_file;
namespace fs = std::filesystem;

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<std::string> kLedgerHeadings = {
    "Statement of Account", "Account History", "Account Balances", "Nominal Ledger Analysis",
    "Nominal Ledger Summary", "Transactions Summary", "VAT Analysis", "VAT Summary",
    "Names Under Name", "Names Under Number", "TRIAL BALANCE", "SELECTED ACCOUNT"};
const std::vector<std::string> kExtraHeadings = {
    "NOMINAL LEDGER BALANCES", "OUTSTANDING ACCOUNTS ANALYSIS", "MONTHLY VAT ANALYSIS",
    "VAT Analysis by bank payment", "VAT Summary", "BALANCE SHEET"};

struct Seed {
  const char* program;   // "ledger/ledger" or "extrarep/extrarep"
  std::string file;      // under fuzz/seeds
  long postings;         // ledger records it adds
  bool printed;          // the texts are looked for in PRINTER.PRN, else in its output
  std::vector<std::string> texts;
};

std::vector<Seed> seeds() {
  std::vector<Seed> out = {
      {"ledger/ledger", "key_stream_fuzz/post-cash-twice", 4, false, {}},
      {"ledger/ledger", "key_stream_fuzz/post-cash-esc-no", 0, false, {}},
      {"ledger/ledger", "key_stream_fuzz/multiple-entry", 3, false, {}},
      {"ledger/ledger", "key_stream_fuzz/reports-printer", 0, true, kLedgerHeadings},
      {"extrarep/extrarep", "extrarep_key_stream_fuzz/reports-printer", 0, true, kExtraHeadings},
  };
  const std::string ledger_keys = "1234567890TS";
  for (size_t i = 0; i < ledger_keys.size(); ++i)
    out.push_back({"ledger/ledger", "key_stream_fuzz/report-screen-" + ledger_keys.substr(i, 1), 0, false,
                   {kLedgerHeadings[i]}});
  for (size_t i = 0; i < kExtraHeadings.size(); ++i)
    out.push_back({"extrarep/extrarep", "extrarep_key_stream_fuzz/report-screen-" + std::to_string(i + 1), 0,
                   false, {kExtraHeadings[i]}});
  return out;
}

// The ledger's record count in the header of PLAXON3.DBF.
long ledger_count(const fs::path& dir) {
  const std::string head = bytes_of(dir / "PLAXON3.DBF").substr(0, 8);
  long n = 0;
  for (int i = 7; i >= 4; --i) n = n << 8 | long(uint8_t(head[size_t(i)]));
  return n;
}

TEST(FuzzSeeds, EachKeptInputReachesWhatItIsKeptFor) {
  const ledger_test::ScratchBooks scratch;
  const fs::path demo = scratch.dir() / "demo";
  const ledger_test::ProgramRun made = run_program(shell_quoted(built_program("tools/books")) + " demo " +
                                                   shell_quoted(demo.string()) + " 2>&1");
  ASSERT_EQ(made.status, 0) << made.out;
  const long before = ledger_count(demo);
  for (const Seed& s : seeds()) {
    SCOPED_TRACE(s.file);
    const fs::path dir = scratch.dir() / "run";
    fs::remove_all(dir);
    fs::copy(demo, dir);
    const std::string keys = source_file(("fuzz/seeds/" + s.file).c_str());
    ASSERT_TRUE(fs::exists(keys));
    const ledger_test::ProgramRun run = run_program("cd " + shell_quoted(dir.string()) + " && " +
                                                    shell_quoted(built_program(s.program)) + " < " +
                                                    shell_quoted(keys) + " 2>/dev/null");
    const std::string looked_in = s.printed ? bytes_of(dir / "PRINTER.PRN") : run.out;
    for (const std::string& text : s.texts)
      EXPECT_NE(looked_in.find(text), std::string::npos) << text << " not reached";
    EXPECT_EQ(ledger_count(dir) - before, s.postings);
  }
}

}  // namespace
