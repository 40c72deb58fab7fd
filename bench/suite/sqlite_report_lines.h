// The eighteen reports made from the sqlite3 database of SqliteReportPeer
// (tables postings and names, their indexes): for each, the query a program
// on sqlite3 would make for the report's rows in the report's order (a
// listing) or for its groups (a GROUP BY), the names looked up as the report
// looks them up, the running balances and totals added up as the rows come,
// and every line made with printf-style formatting, ended CR LF.
#pragma once

#include <string>
#include <vector>

#include "bench/suite/report_runs.h"

struct sqlite3;

namespace suite {

// Writes `report`, under kWholeBooks, into the file `path`; `owner` is the
// options record's YOURN and ADD1 to ADD4. Its lines, or -1 when the file
// cannot be written or a query fails.
long sqlite_report_lines(sqlite3* db, Report report, const std::vector<std::string>& owner, const std::string& path);

}  // namespace suite
