// The books tool against the ledger program's own reports printed to
// PRINTER.PRN: the VAT return against the VAT Summary, the journal (through
// hledger) against the Trial Balance and the Account Balances, books pdf
// and --last against the spool those reports made.
#include <gtest/gtest.h>

#include "tests/tools/books_fixture.h"

namespace {

using namespace books_test;

TEST(BooksAgainstReports, VatReturnJournalAndPdfAgreeWithThePrintedReports) {
  ScratchDir scratch;
  const auto run = run_program({kSystemPython, script_path("reports_cross_check.py"),
                                std::string(PLAXON_BINARY_DIR) + "/ledger/ledger", books_binary(),
                                scratch.str()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

}  // namespace
