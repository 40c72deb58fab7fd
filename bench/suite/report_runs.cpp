/*
 * Lists the report runs, builds the keys that drive a program through one of them and prepares a
 * set of books for them. The last two depend on each other: the keys leave the settings screen as
 * it stands, so the settings have to be in the options record before a program is run.
 */
#include "bench/suite/report_runs.h"

#include "bench/suite/in_folder.h"
#include "engine/d4.h"

namespace suite {

std::span<const ReportRun> report_runs() {
  // Static storage keeps the table alive after the return, which the span needs since it owns
  // nothing.
  static constexpr ReportRun kRuns[] = {
      {"statements", "ledger", "1", Report::statements, true},
      {"account history", "ledger", "2", Report::account_history, true},
      {"account balances", "ledger", "3", Report::account_balances, false},
      {"nominal ledger analysis", "ledger", "4", Report::nominal_analysis, true},
      {"nominal ledger summary", "ledger", "5", Report::nominal_summary, false},
      {"transactions by reference", "ledger", "6", Report::transactions_by_reference, true},
      {"VAT analysis by invoice", "ledger", "7", Report::vat_analysis, true},
      {"VAT summary by invoice", "ledger", "8", Report::vat_summary, false},
      {"names by name", "ledger", "9", Report::names_by_name, true},
      {"names by number", "ledger", "0", Report::names_by_number, true},
      {"trial balance", "ledger", "T", Report::trial_balance, false},
      {"selected account balances", "ledger", "S", Report::selected_balances, false},
      {"aged nominal balances", "extrarep", "1", Report::aged_nominal, false},
      {"aged account balances", "extrarep", "2", Report::aged_account, false},
      {"aged VAT summary", "extrarep", "3", Report::aged_vat, false},
      {"VAT analysis by receipts and payments", "extrarep", "4", Report::vat_cash_analysis, true},
      {"VAT summary by receipts and payments", "extrarep", "5", Report::vat_cash_summary, false},
      {"profit and loss account and balance sheet", "extrarep", "6", Report::profit_and_loss, false},
  };
  return kRuns;
}

std::string report_keys(const ReportRun& run) {
  // ledger: the reports menu, the item, the settings screen left as it is;
  // Esc back to the main menu, and Esc there ends the program. extrarep: the
  // item, the settings screen, Esc on its one menu.
  const std::string item = std::string(run.menu_key) + "\rX\x1b";
  // The names are compared as strings because == on two char pointers would compare addresses. The
  // trial balance gives R, Enter, T, Enter, X, Esc, Esc; the aged nominal balances give 1, Enter,
  // X, Esc.
  return std::string(run.program) == "extrarep" ? item : "R\r" + item + "\x1b";
}

bool set_report_to_file(const std::string& books) {
  InFolder here(books);
  if (d4open_table("OPTION2") < 0) return false;
  bool ok = i4attach("OPT2") >= 0 && d4find_number(1.0) == r4success;
  const ReportOptions& s = kWholeBooks;
  const struct {
    const char* field;
    int value;
  } settings[] = {{"FROM_ACC", s.from_account}, {"TO_ACC", s.to_account}, {"FROM_PER", s.from_period},
                  {"TO_PER", s.to_period},      {"PAGE", s.page},         {"PAUSE", s.pause},
                  {"REPTYPE", s.report_type},   {"PRADD", s.print_address}};
  // After a first failure `ok` stops the later puts and the write below, so a half-filled record
  // is not written by this function. The table is still closed, because d4close_table() stands
  // before `ok` in the return.
  for (const auto& setting : settings) ok = ok && f4put_int(f4ref(setting.field), setting.value) == r4success;
  ok = ok && d4write_record() == r4success;
  return d4close_table() >= 0 && ok;
}

}  // namespace suite
