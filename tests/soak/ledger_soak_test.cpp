// The ledger under a long run of random keys (100,000 by default): it never
// ends the process, every turn of posting cash or multiple entry that reached
// "Do you want to post more entries" is then in the table and in the four
// ledger indexes on disk (posting cash in pairs), the books check sound at
// the end, and resident memory after the last key is within a little of what
// it was after the first tenth.
#include <filesystem>
#include <map>
#include <string>

#include "ledger/menu_loop.h"
#include "platform/dos_handles.h"
#include "ledger/report_texts.h"
#include "ledger/start_up.h"
#include "tests/soak/soak_books.h"
#include "tests/support/soak.h"

namespace soak_test {
namespace {

constexpr long kKeys = 100000;
constexpr long kMemoryGrowthKib = 4096;

struct Confirmations {
  bool asked_to_post = false;  // the post box was up at the last key
  bool asked_more = false;     // the more box was up at the last key
  long count_when_asked = 0;   // records on disk when "post entries" was asked
  long turns = 0, postings = 0;
  std::string faults;
};

using LedgerSoakTest = SoakTest;

TEST_F(LedgerSoakTest, RandomKeysKeepEveryConfirmedPostingAndTheBooksSound) {
  d4engine_start();
  ASSERT_TRUE(open_books());
  use_ledger_report_texts();
  const long keys = plaxon_test::soak_keys(kKeys);
  Confirmations c;
  // Screens the run must reach: the dialogues, reports on the screen, the
  // browse and edit screen (and the printer: see PRINTER.PRN below).
  plaxon_test::ScreensReached reached{"POST CASH TO LEDGERS", "MULTIPLE ENTRY ANALYSIS", "TRIAL BALANCE",
                                       "Press return (Q to Quit)", "MODIFY this record"};
  long memory_at_tenth = 0, memory_at_end = 0;
  plaxon_test::Soak soak(20261225, "Q Quit                            ", [&](long read) {
    const std::string screen = screen_dump();
    reached.note(screen);
    const bool post = screen.find("Do you want to post entries") != std::string::npos;
    const bool more = screen.find("Do you want to post more entries") != std::string::npos;
    if (post && !c.asked_to_post) c.count_when_asked = ledger_count_on_disk();
    if (more && !c.asked_more) {
      // The turn is confirmed: its postings (none when "n" was answered)
      // are on disk, in the table and every index, and a cash turn has two.
      const long now = ledger_count_on_disk();
      const long posted = now - c.count_when_asked;
      const bool cash = screen.find("POST CASH TO LEDGERS") != std::string::npos;
      if (posted < 0 || (cash && posted != 0 && posted != 2))
        c.faults += "key " + std::to_string(read) + ": " + std::to_string(posted) + " postings\n";
      if (posted > 0) c.faults += missing_from_indexes(c.count_when_asked + 1, now);
      ++c.turns;
      c.postings += std::max(posted, 0L);
    }
    c.asked_to_post = post;
    c.asked_more = more;
    if (read == keys / 10) memory_at_tenth = plaxon_test::resident_kib();
    if (read == keys) memory_at_end = plaxon_test::resident_kib();
  });
  soak.run(keys, [] { run_menus(); });
  EXPECT_EQ(soak.keys_read(), keys);
  EXPECT_EQ(reached.missing(), "") << "never reached";
  dos_close_printer();
  std::error_code no_spool;
  EXPECT_GT(std::filesystem::file_size("PRINTER.PRN", no_spool), 0u) << "nothing was printed";
  EXPECT_EQ(c.faults, "");
  EXPECT_GT(c.postings, 0) << "no turn was posted";
  EXPECT_EQ(check_books(), "");
  if (plaxon_test::kResidentMemoryTells) {
    EXPECT_LT(memory_at_end - memory_at_tenth, kMemoryGrowthKib)
        << memory_at_tenth << " KiB after " << keys / 10 << " keys, " << memory_at_end << " after " << keys;
  }
  std::printf("ledger soak: %ld keys, %ld menu restarts, %ld turns confirmed, %ld postings; "
              "%ld KiB resident after %ld keys, %ld KiB after %ld\n",
              soak.keys_read(), soak.restarts(), c.turns, c.postings, memory_at_tenth, keys / 10,
              memory_at_end, keys);
}

}  // namespace
}  // namespace soak_test
