/*
 * Moves through the ledger in PLX33 order for reports on a range of accounts. walk_accounts_from
 * sets the table, index and position that the other walk functions then read or move.
 */
#include "reports/account_walk.h"

#include "data/book_handles.h"
#include "engine/d4.h"

void walk_accounts_from(int from_account) {
  d4pick_table(book_handles.ledger_table);
  i4make_current(book_handles.plx33);
  d4first_record();
  // From account 100 the search is for 99, and the loop passes over any 99s; from account 1 the
  // walk stays on the first record.
  if (from_account - 1 > 0) d4find_number(from_account - 1);
  while (!d4at_end() && walk_account() < from_account) d4step(1);
}

i4number_walk walk_accounts_numbers(int from_account) {
  if (from_account - 1 > 0) return i4walk_from_number(book_handles.plx33, from_account - 1);
  return i4walk_first(book_handles.plx33);
}

bool walk_within(int to_account) { return !walk_done() && walk_account() <= to_account; }

bool walk_done() { return d4at_end(); }

int walk_account() { return static_cast<int>(f4as_int(book_handles.acc_no)); }

bool walk_in_account(int account) { return !d4at_end() && walk_account() == account; }

void walk_back_to(int account) { d4find_number(account); }

void walk_step() { d4step(1); }
