// Posting cash to ledgers: one receipt from, or payment to, a ledger account
// entered once and posted twice, on the ledger account and on the cashbook
// the money passed through, both with the contra nominal code of the ledger
// account's band. A ledger account below 100 is a cashbook itself: the form
// then moves money between two cashbooks.
//
// The dialogue repeats (form, questions, form ...) until the user wants no
// more entries. Its entry variables are those of cash_entry.h.
#pragma once

#include "ledger/posting_dialogue.h"

// Action of the post-cash items of the main and postings menus: takes down
// the menu, selects the ledger table, runs the dialogue and takes down what
// is left, so that the menu loop shows the menu the item's row names.
void post_cash();
// The dialogue: resets the variables, shows and reads the form, and goes on
// with post_cash_confirm, turn after turn. Esc ends a reading as Enter does.
void post_cash_form();
// The two questions of one turn, and the two postings on yes. When the
// postings cannot be written, none stays and the form is read again with
// what was typed.
DialogueTurn post_cash_confirm();

// NL_NO of both postings: 880 for a sales ledger account (100 to 499), 881
// for a purchase ledger account (500 and above), 882 below 100 (a transfer
// between cashbooks).
long contra_code(long ledger_account);
