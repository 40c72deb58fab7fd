// Walking the ledger in account order (PLX33) over the range FROM_ACC to
// TO_ACC, as statements and account histories do.
#pragma once

#include "engine/d4.h"

// Selects the ledger with PLX33 in control and stands on its first record of
// an account not below `from_account` (seeking from_account - 1 when that is
// above 0, then passing over the records below the range).
void walk_accounts_from(int from_account);
// The walk of PLX33's record numbers that starts where walk_accounts_from
// seeks (the records below the range still to be passed over).
i4number_walk walk_accounts_numbers(int from_account);
// True while the walk stands on a record of an account up to `to_account`.
bool walk_within(int to_account);
// True once the walk has passed the last record.
bool walk_done();
// The account (ACC_NO) of the record the walk stands on.
int walk_account();
// True while the walk stands on a record of `account`.
bool walk_in_account(int account);
// Stands on the first record of `account` again.
void walk_back_to(int account);
void walk_step();
