// The reports of `ledger` and `extrarep`, each run as the real program on a
// set of books from a key file (its keys as the console reads redirected
// input), with the options record's REPTYPE at 2 so that the report goes to
// standard output, not the printer, and never stops.
//
// A report is one line of the table in report_runs.cpp: its name, the
// program, the key of its item on the program's reports menu, and which
// report it is (for its sqlite3 counterpart).
#pragma once

#include <span>
#include <string>

namespace suite {

enum class Report {
  statements,
  account_history,
  account_balances,
  nominal_analysis,
  nominal_summary,
  transactions_by_reference,
  vat_analysis,
  vat_summary,
  names_by_name,
  names_by_number,
  trial_balance,
  selected_balances,
  aged_nominal,
  aged_account,
  aged_vat,
  vat_cash_analysis,
  vat_cash_summary,
  profit_and_loss,
};

struct ReportRun {
  const char* name;      // "trial balance"
  const char* program;   // "ledger" or "extrarep": build/<program>/<program>
  const char* menu_key;  // the key of its item on the program's reports menu
  Report report;
  bool listing;          // a line per posting, not a line per group
};

// Every report of both programs, in the order of their menus.
std::span<const ReportRun> report_runs();

// The keys that choose the report from the program's first menu, leave its
// settings screen as it is, run it and end the program.
std::string report_keys(const ReportRun& run);

// The settings every report runs with: the whole of the books, pages of 23,
// no pause, REPTYPE 2 (standard output, no stops), the owner's address on.
struct ReportOptions {
  int from_account = 0, to_account = 999, from_period = 0, to_period = 99;
  int page = 23, pause = 0, report_type = 2, print_address = 1;
};
inline constexpr ReportOptions kWholeBooks{};

// Writes kWholeBooks into the options record of the books in the folder
// `books`. REQUIRES: the engine started.
bool set_report_to_file(const std::string& books);

}  // namespace suite
