// The reports of `ledger` and `extrarep`, each run as the real program on a
// set of books from a key file (its keys as the console reads redirected
// input), with the options record's REPTYPE at 2 so that the report goes to
// a file, not the printer.
//
// A report is one line of kReports: its name, the program, and the keys
// that choose it from the main menu and start it.
#pragma once

#include <string>
#include <vector>

namespace suite {

struct ReportRun {
  const char* name;     // "trial balance"
  const char* program;  // "ledger" or "extrarep": build/<program>/<program>
  const char* keys;     // the keys, one character each ("\r" for Enter)
};

// The reports that exist so far.
const std::vector<ReportRun>& report_runs();

// Sets the options record of the books in `books` for a report of the whole
// books that never stops: every account and period, pages of 23, no pause,
// REPTYPE 2 (to a file).
bool set_report_to_file(const std::string& books);

}  // namespace suite
