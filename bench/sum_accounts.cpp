// The engine's side against hledger and ledger-cli in the suite: a process of
// its own that opens the books in DIR, sums the balance of every account in
// one pass over PLAXON3 and prints the balances. A program apart from the
// suite so that its start is the engine's and nothing else's (the suite links
// the sqlite3 peer).
//
// usage: suite_sum_accounts DIR
#include <cstdio>

#include "bench/suite/in_folder.h"
#include "bench/suite/ledger_sums.h"
#include "engine/d4.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: suite_sum_accounts DIR\n");
    return 2;
  }
  if (d4engine_start() < 0) return 1;
  const suite::Sums sums = [&] {
    suite::InFolder here(argv[1]);
    return suite::engine_sums_by_scan(suite::SumKind::account);
  }();
  for (size_t account = 0; account < sums.size(); ++account) {
    if (sums[account] != 0) std::printf("%zu %.2f\n", account, sums[account]);
  }
  return 0;
}
