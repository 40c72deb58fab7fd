// The browse screen of the toolkit over the ledger table, in the order of
// PLX33, driven by scripted keys: the processor time of one keystroke (the
// key handled, the screen redisplayed into video memory and rendered into
// the terminal's bytes) for PgDn, for a Find (its Enter) and for Bottom.
#pragma once

#include <filesystem>

#include "bench/suite/rounds.h"

namespace suite {

struct BrowseKeys {
  Rounds page_down;  // seconds a key, a round of `pages` PgDn each
  Rounds find;       // seconds a Find's Enter
  Rounds bottom;     // seconds a Bottom
};

BrowseKeys browse_keys(const std::filesystem::path& books, int pages);

}  // namespace suite
