/*
 * Holds the main menu as one constant table and uses it twice: main_menu draws it and reports the
 * chosen position, and main_menu_rows lets the menu loop turn that position into an action and the
 * next menu. Rows with an action name this same menu as the next one, while the postings and
 * reports rows have none and just switch.
 */
#include "data/options_screens.h"
#include "ledger/entry_actions.h"
#include "ledger/menus.h"
#include "ledger/names_screen.h"
#include "ledger/pack_files.h"
#include "ledger/post_cash.h"
#include "ledger/reindex_files.h"
#include "ledger/start_up.h"

namespace {

constexpr const char* kBackupToday =
    "......................Remember to make a backup copy of your data today!";
constexpr const char* kNonLedger = "NON SALES or PURCHASE LEDGER transactions";
constexpr MenuId kMain = MenuId::main;

// A row's position links the screen to its action, and labels count too: "3    Post SALES CASH TO
// LEDGERS" is index 6, after three labels and the rows for 0, 1 and 2. Sales invoices, purchase
// credit notes and cashbook receipts share receipts_entry; their opposites share payments_entry.
constexpr MenuRow kRows[] = {
    {"Use cursor keys and press enter   ", 0, nullptr, nullptr, kMain},
    {"", 0, nullptr, nullptr, kMain},
    {"       Enter or Browse:-          ", 0, nullptr, nullptr, kMain},
    {"0      BROWSE ACCOUNTS            ", '0', nullptr, browse_accounts_data, kMain},
    {"1       Sales Invoices            ", '1', "See Plaxon Menu for Multiple Entry",
     receipts_entry, kMain},
    {"2       Sales Credit Notes        ", '2', nullptr, payments_entry, kMain},
    {"3    Post SALES CASH TO LEDGERS   ", '3', nullptr, post_cash, kMain},
    {"4      Purchase Invoices          ", '4', nullptr, payments_entry, kMain},
    {"5    Purchase Credit Notes        ", '5', nullptr, receipts_entry, kMain},
    {"6   Post Purchase CASH TO LEDGERS ", '6', nullptr, post_cash, kMain},
    {"7      CASHBOOK RECEIPTS          ", '7', kNonLedger, receipts_entry, kMain},
    {"8      CASHBOOK PAYMENTS          ", '8', kNonLedger, payments_entry, kMain},
    {"N           NAMES                 ", 'N', nullptr, names_screen, kMain},
    {"O   Option ,Print,VAT Setup etc   ", 'O', "Modify option before reviewing reports ",
     options_screen, kMain},
    {"", 0, nullptr, nullptr, kMain},
    {"S Plaxon Accounts Postings Menu   ", 'S', nullptr, nullptr, MenuId::postings},
    {"R Reports Menu                    ", 'R', nullptr, nullptr, MenuId::reports},
    {"P Pack items awaiting deletion    ", 'P', "ALWAYS backup copy of your data before using!!",
     pack_files, kMain},
    {"R Reindex Options,Accounts & Names", 'R',
     "Please wait a few minutes .Depends on number of entries", reindex_files, kMain},
    {"Q Quit                            ", 'Q', kBackupToday, quit_program, kMain},
};

constexpr MenuPlace kPlace{0, 0, 24, 78, 0, 20};

}  // namespace

// Must be the table that main_menu shows, or a chosen index would pick another row's action.
std::span<const MenuRow> main_menu_rows() { return kRows; }

ShownMenu main_menu() { return run_menu(kRows, kPlace); }
