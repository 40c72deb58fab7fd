// The reports done by a program on sqlite3, the reports' peer: the postings
// (with their record numbers) and the names copied into a database with an
// index on each key the reports walk by (reference, account, nominal code,
// VAT code; names by name, account and nominal code) and a covering index
// for the summaries, ANALYZEd, its memory map on. Each report is then made
// from it by sqlite_report_lines (bench/suite/sqlite_report_lines.h).
#pragma once

#include <string>
#include <vector>

#include "bench/suite/report_runs.h"

struct sqlite3;

namespace suite {

class SqliteReportPeer {
 public:
  // Copies the books in the folder `books` (read by the engine) into a new
  // database at `path`. Check ok() afterwards.
  SqliteReportPeer(const std::string& books, const std::string& path);
  ~SqliteReportPeer();
  SqliteReportPeer(const SqliteReportPeer&) = delete;
  SqliteReportPeer& operator=(const SqliteReportPeer&) = delete;

  bool ok() const { return db_ != nullptr && error_.empty(); }
  const std::string& error() const { return error_; }

  // Writes the report into the file `path`; its lines, or -1 (see error()).
  long write_report(Report report, const std::string& path);

 private:
  bool exec(const char* sql);
  sqlite3* db_ = nullptr;
  std::string error_;
  std::vector<std::string> owner_;  // YOURN and ADD1 to ADD4 of the options record
};

}  // namespace suite
