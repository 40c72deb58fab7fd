// A printed report meeting a full disk (here a limit on the size of any file
// the program writes): the program says so, naming PRINTER.PRN and why, once
// the report is over, and goes on; what did go into the spool is the start
// of the report as it prints in full, and the books are untouched.
#include <optional>
#include <string>

#include "ledger/report_actions.h"
#include "tests/ledger/keys_seen.h"
#include "tests/ledger/run_program.h"
#include "tests/reports/small_books.h"
#include "tests/support/file_size_limit.h"

namespace {

using namespace report_test;

using PrinterFullTest = ReportTest;

TEST_F(PrinterFullTest, AFullDiskWhilePrintingIsReportedAndTheSpoolHoldsTheStartOfTheReport) {
  add_small_books();
  Settings s = owner_settings();
  s.report_type = 1;
  set_options(s);
  d4flush_all();
  // Every statement of the small books, printed with room to spare.
  const ReportRun whole = run_report_keys(statements_report, " ");
  ASSERT_TRUE(whole.finished);
  ASSERT_GT(whole.printer.size(), 1500u);

  constexpr size_t kRoom = 1000;
  for (const std::string& before : {std::string(), std::string("earlier report\r\n\f")}) {
    SCOPED_TRACE(before.empty() ? "an empty spool" : "a spool with an earlier report");
    {
      std::ofstream spool("PRINTER.PRN", std::ios::binary);
      spool << before;
    }
    std::optional<plaxon_test::FileSizeLimit> full;
    full.emplace(kRoom);
    ledger_test::KeysSeen keys;
    const ReportRun cut = run_report_keys(statements_report, "  ");
    full.reset();
    EXPECT_TRUE(cut.finished);
    // The message names the spool and the reason, and waits for a key.
    const ledger_test::KeySeen* error = keys.first_showing("File too large");
    ASSERT_NE(error, nullptr) << "no error was shown";
    EXPECT_NE(error->screen.find("PRINTER.PRN"), std::string::npos) << error->screen;
    ASSERT_EQ(cut.printer.size(), kRoom);
    EXPECT_EQ(cut.printer, (before + whole.printer).substr(0, kRoom));
  }
  d4close_every();
  const ledger_test::ProgramRun check = ledger_test::run_program(
      ledger_test::shell_quoted(ledger_test::built_program("tools/books")) + " check " +
      ledger_test::shell_quoted(books_.dir().string()) + " 2>&1");
  EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace
