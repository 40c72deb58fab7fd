// The field list of the browse accounts screen: one posting per row, under
// column headings, in the order of the ledger index last made controlling.
#pragma once

// Field-list routine for v4table_screen; builds, shows and returns its window.
int accounts_list();
