// The ledger program: day-to-day entry, browsing, housekeeping and the ledger
// reports on the books in the current directory. Takes no arguments and reads
// no environment or configuration file.
#include "data/program_main.h"
#include "ledger/start_up.h"

int main() { return program_main(start_up); }
