// The engine's own steps on a set of books, each timed once (the caller
// runs the rounds): appends with the ledger's four indexes, walks, finds,
// a reindex and a pack.
#pragma once

#include <filesystem>

namespace suite {

struct Walked {
  double seconds = 0;
  long records = 0;
  double balance = 0;  // received less paid over every record walked
};

// Appends `count` demo postings (made beforehand, untimed) to the books in
// `dir` with PLX32-35 open; the seconds from the first append to the table
// closed (the indexes' queued entries go in and are written then).
double append_postings(const std::filesystem::path& dir, long count);
// Every posting in record order, or in the order of `index`, adding up the
// four amounts.
Walked walk_postings(const std::filesystem::path& dir, const char* index);
// `count` finds of random accounts by PLX33.
double find_accounts(const std::filesystem::path& dir, int count);
// Marks every tenth posting deleted (untimed preparation).
bool mark_tenth_deleted(const std::filesystem::path& dir);
// The four ledger indexes rebuilt; the ledger packed as the ledger program
// packs it (kept records copied out and back, indexes rebuilt).
double reindex_postings(const std::filesystem::path& dir);
double pack_postings(const std::filesystem::path& dir);

// Copies the eleven book files of `from` over `to` (made anew) and waits
// for the copies to reach the disk.
void copy_books(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace suite
