// The extrarep program: the extra reports (monthly aged analyses, VAT on the
// cash basis, the profit and loss account and balance sheet) on the books in
// the current directory. Takes no arguments, reads no environment or
// configuration file, and changes nothing but the options record.
#include "data/program_main.h"
#include "extrarep/start_up.h"

int main() { return program_main(extra_start_up); }
