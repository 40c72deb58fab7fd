/*
 * Ties each line of the menu to the routine it starts, using one table for both display and
 * dispatch. The items are copied out in table order and the position that show_menu_rows returns
 * indexes the same table, so blank rows must be copied too. Reports go through run_report and come
 * back to the loop, while extra_quit ends the program from inside it.
 */
#include "extrarep/reports_menu.h"

#include <vector>

#include "extrarep/aged_analyses.h"
#include "extrarep/profit_loss.h"
#include "extrarep/start_up.h"
#include "extrarep/vat_cash_reports.h"
#include "reports/report_frame.h"
#include "toolkit/w4.h"

namespace {

constexpr const char* kFullAnalysis = "Print report for full analysis.";
constexpr const char* kPeriodReceived =
    "The reconciliation field should represent the accounting period received";

// Positions count from 0 and include the heading and blank rows: "4 VAT Analysis" is chosen as 5
// and runs vat_cash_analysis_report.
constexpr ExtraMenuRow kRows[] = {
    {{"Use cursor keys and press enter ", 0, nullptr}, nullptr, nullptr},
    {{"", 0, nullptr}, nullptr, nullptr},
    {{"1 Aged Nominal Balances by monthly analysis", '1', kFullAnalysis}, aged_nominal_report,
     nullptr},
    {{"2 Aged Account Balances by monthly analysis", '2', kFullAnalysis}, aged_account_report,
     nullptr},
    {{"3 Aged VAT Summary by monthly analysis     ", '3', kFullAnalysis}, aged_vat_report,
     nullptr},
    {{"4 VAT Analysis by receipts & payments      ", '4', kPeriodReceived},
     vat_cash_analysis_report, nullptr},
    {{"5 VAT Summary by receipts & payments       ", '5', kPeriodReceived},
     vat_cash_summary_report, nullptr},
    {{"6 Profit & Loss Account & Balance Sheet    ", '6', nullptr}, profit_loss_report, nullptr},
    {{"", 0, nullptr}, nullptr, nullptr},
    {{"", 0, nullptr}, nullptr, nullptr},
    {{"Q Quit Extra reports Menu                  ", 'Q',
      "......................Remember to make a backup copy of your data today!"},
     nullptr, extra_quit},
};

constexpr MenuPlace kPlace{1, 1, 22, 78, 5, 20};
constexpr const char* kTitle = " Tarvo Plaxon Accounts v3a Reports Menu ";

}  // namespace

std::span<const ExtraMenuRow> extra_reports_menu_rows() { return kRows; }

void extra_reports_menu() {
  std::vector<MenuItemText> items;
  for (const ExtraMenuRow& row : kRows) items.push_back(row.item);
  for (;;) {
    const ShownMenu shown = show_menu_rows(items, kPlace, kTitle);
    // A negative choice means that the menu was left, so it must not reach the index into kRows.
    if (shown.chosen >= 0) {
      const ExtraMenuRow& row = kRows[static_cast<size_t>(shown.chosen)];
      // The report's settings screen takes down and disposes of the current
      // window, the menu.
      w4make_current(shown.window);
      if (row.report) run_report(row.report);
      if (row.action) row.action();
    }
    dispose_menu_window(shown.window);
    dispose_menu_window(shown.backdrop);
    // Tested only after both disposals, so that leaving the menu releases its windows as well.
    if (shown.chosen < 0) return;
  }
}
