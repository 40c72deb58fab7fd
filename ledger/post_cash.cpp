#include "ledger/post_cash.h"

#include "ledger/not_available.h"

void post_cash() { item_not_available(); }
