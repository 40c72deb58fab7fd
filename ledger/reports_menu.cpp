/*
 * Defines the reports menu as a constant table of rows and runs it through run_menu. A row either
 * carries a report action or only names a menu, and the same table is handed out by
 * reports_menu_rows, so both functions work from identical rows.
 */
#include "ledger/menus.h"
#include "ledger/report_actions.h"

namespace {

constexpr MenuId kReports = MenuId::reports;
constexpr const char* kByPeriodAndCode = "Report is by Accounting Period and Vat code number.";

// Each row holds its text, its key, an optional message, an optional action and a menu. Headings
// and blank rows have key 0 and no action. Report rows name kReports, the menu shown again after
// the report, while the Q row has no action and names MenuId::main.
constexpr MenuRow kRows[] = {
    {"Use cursor keys and press enter", 0, nullptr, nullptr, kReports},
    {"", 0, nullptr, nullptr, kReports},
    {"Reports:-", 0, nullptr, nullptr, kReports},
    {"1 Statements                   ", '1', " & Outstanding Cash Book Cheques & Receipts   ",
     statements_report, kReports},
    {"2 Cashbook & Account History   ", '2', nullptr, account_history_report, kReports},
    {"3 Account Balances             ", '3', "Includes Cashbook", account_balances_report,
     kReports},
    {"4 Nominal  Ledger Analysis     ", '4',
     "Print report for VAT. Screen report truncates VAT analysis !", nominal_analysis_report,
     kReports},
    {"5 Nominal  Ledger Summary      ", '5', nullptr, nominal_summary_report, kReports},
    {"6 Transactions by Reference    ", '6', "Print report for full analysis.",
     transactions_by_reference_report, kReports},
    {"7 VAT Analysis (BY INVOICE)    ", '7', kByPeriodAndCode, vat_analysis_report, kReports},
    {"8 VAT Summary  (BY INVOICE)    ", '8', kByPeriodAndCode, vat_summary_report, kReports},
    {"9 Names Alphabetical order     ", '9', "Reports in Names order", names_by_name_report,
     kReports},
    {"0 Names Numerical              ", '0', "Reports in Account No order & nominal No order.",
     names_by_number_report, kReports},
    {"T Trial Balance                ", 'T', nullptr, trial_balance_report, kReports},
    {"S Selected Account Balances    ", 'S', nullptr, selected_balances_report, kReports},
    {"", 0, nullptr, nullptr, kReports},
    {"S Plaxon Accounts Postings Menu", 'S', nullptr, nullptr, MenuId::postings},
    {"Q Quit reports Menu            ", 'Q',
     "......................Remember to make a backup copy of your data today!", nullptr,
     MenuId::main},
};

constexpr MenuPlace kPlace{1, 1, 22, 78, 2, 20};

}  // namespace

// The span refers to kRows itself, which has static storage, so it stays valid for the whole run.
std::span<const MenuRow> reports_menu_rows() { return kRows; }

ShownMenu reports_menu() { return run_menu(kRows, kPlace); }
