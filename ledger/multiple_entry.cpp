#include "ledger/multiple_entry.h"

#include "ledger/not_available.h"

void multiple_entry_action() { item_not_available(); }
