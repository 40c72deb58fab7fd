// The compiled SQL peer: the postings of PLAXON3 copied into a sqlite3
// database with a covering index for each sum and its memory map on, and the
// same sums as GROUP BY queries.
#pragma once

#include <string>

#include "bench/suite/ledger_sums.h"

struct sqlite3;

namespace suite {

// A new database at `path` for the suite's scratch (any old file removed),
// without a journal or syncs; nullptr, with *error set, when it cannot be
// made.
sqlite3* open_scratch_database(const std::string& path, std::string* error);
// Runs `sql`; on failure keeps the first error in *error.
bool sqlite_exec(sqlite3* db, const char* sql, std::string* error);

class SqlitePeer {
 public:
  // Copies the postings of the books in `books` (read by the engine) into a
  // new database at `path`. Check ok() afterwards.
  SqlitePeer(const std::string& books, const std::string& path);
  ~SqlitePeer();
  SqlitePeer(const SqlitePeer&) = delete;
  SqlitePeer& operator=(const SqlitePeer&) = delete;

  bool ok() const { return db_ != nullptr && error_.empty(); }
  const std::string& error() const { return error_; }
  Sums sums(SumKind kind);

 private:
  bool exec(const char* sql);
  sqlite3* db_ = nullptr;
  std::string error_;
};

}  // namespace suite
