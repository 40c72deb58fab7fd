// The compiled SQL peer: the postings of PLAXON3 copied into a sqlite3
// database with a covering index for each sum and its memory map on, and the
// same sums as GROUP BY queries.
#pragma once

#include <string>

#include "bench/suite/ledger_sums.h"

struct sqlite3;

namespace suite {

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
