/*
 * Holds the postings menu as a constant table, which postings_menu draws and postings_menu_rows
 * gives to the menu loop for finding the chosen row. Rows with an action name this menu as the
 * next, so the user can post again without going back through the main menu.
 */
#include "ledger/entry_actions.h"
#include "ledger/menus.h"
#include "ledger/multiple_entry.h"
#include "ledger/post_cash.h"

namespace {

constexpr MenuId kPostings = MenuId::postings;

// The next menu belongs to the row, not the action: post_cash comes back here from this table but
// to the main menu from that one's rows. Q has no action and names the main menu, so it leaves
// this menu without ending the program.
constexpr MenuRow kRows[] = {
    {"  Use cursor keys and press enter ", 0, nullptr, nullptr, kPostings},
    {"  Or press 0 to 6 or R or Q       ", 0, nullptr, nullptr, kPostings},
    {"  Plaxon Accounts Posting Menu    ", 0, nullptr, nullptr, kPostings},
    {"", 0, nullptr, nullptr, kPostings},
    {"  Enter or Browse:-", 0, nullptr, nullptr, kPostings},
    {"0      BROWSE ACCOUNTS            ", '0', nullptr, browse_accounts_data, kPostings},
    {"1 Accounts                        ", '1', nullptr, data_entry, kPostings},
    {"2 Accounts >> NON VAT             ", '2',
     "The Reports include VAT but should be nil values", non_vat_entry, kPostings},
    {"3 POST CASH TO LEDGERS            ", '3', nullptr, post_cash, kPostings},
    {"4 Gross amounts >> Calculates VAT ", '4', nullptr, gross_entry, kPostings},
    {"5 Net  amounts  >> Calculates VAT ", '5', nullptr, net_entry, kPostings},
    {"6 MULTIPLE Entry Analysis         ", '6', nullptr, multiple_entry_action, kPostings},
    {"", 0, nullptr, nullptr, kPostings},
    {"R Reports Menu                    ", 'R', nullptr, nullptr, MenuId::reports},
    {"Q Quit Plaxon Postings Menu       ", 'Q',
     "......................Remember to make a backup copy of your data today!", nullptr,
     MenuId::main},
};

constexpr MenuPlace kPlace{1, 1, 22, 78, 4, 20};

}  // namespace

std::span<const MenuRow> postings_menu_rows() { return kRows; }

ShownMenu postings_menu() { return run_menu(kRows, kPlace); }
