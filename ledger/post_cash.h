// Posting cash to ledgers: one receipt or payment entered once and posted to
// the cashbook and to the ledger account with its contra nominal code.
#pragma once

// Action of the post-cash items of the main and postings menus.
void post_cash();
