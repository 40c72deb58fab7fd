// The reports done by a program on sqlite3: the postings and the names
// copied into a database with an index for each order the reports walk in
// (reference, account, nominal code, VAT code; names by name, account and
// nominal code), its memory map on; each report is then the query a program
// on sqlite3 would make (the same rows in the report's order for a listing,
// a GROUP BY for a summary, the names looked up as the report looks them
// up) and the report's lines made with printf-style formatting into a file,
// under the settings the suite runs the reports with (kWholeBooks).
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
