// The reports of the real ledger binary run DOS style: keys from a file,
// standard output redirected, so that `ledger < keys > report.txt` leaves
// the report as text; and the printer spool it writes.
#include <ctime>
#include <string>

#include "tests/ledger/run_program.h"
#include "tests/reports/small_books.h"

namespace {

using namespace report_test;
using ledger_test::built_program;
using ledger_test::run_program;
using ledger_test::shell_quoted;

class ReportProgramTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    add_small_books();
  }

  // Runs ledger in the books' folder with these keys; its standard output.
  std::string ledger(const std::string& keys, int* status) {
    d4close_every();  // the child must be able to lock the books
    const auto dir = books_.dir();
    std::ofstream(dir / "keys.in", std::ios::binary) << keys;
    const ledger_test::ProgramRun r =
        run_program("cd " + shell_quoted(dir.string()) + " && " +
                    shell_quoted(built_program("ledger/ledger")) + " < keys.in 2>/dev/null");
    *status = r.status;
    reopen();
    return r.out;
  }
};

// The date the program prints: today, as DD/MM/YY.
std::string today() {
  const std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%d/%m/%y", std::localtime(&now));
  return text;
}

std::string with_date(std::string stream, const std::string& date) {
  for (size_t at; (at = stream.find("05/03/93")) != std::string::npos;) stream.replace(at, 8, date);
  return stream;
}

TEST_F(ReportProgramTest, RedirectedOutputIsTheReportAsText) {
  struct Case {
    const char* name;
    Settings settings;
    std::string keys;  // from the main menu
    const char* expected;
  };
  Settings screen = owner_settings();
  Settings transactions = screen;
  transactions.page = 8;
  transactions.from_period = 1;
  transactions.to_period = 2;
  Settings names = screen;
  names.page = 8;
  Settings printed = screen;
  printed.report_type = 1;
  printed.pause = 1;
  printed.print_address = 1;
  printed.page = 60;
  const Case cases[] = {
      // The reports menu, the item, the settings screen left; the keys at
      // the stops; Esc back to the main menu and Esc there to end.
      {"transactions by reference", transactions, "R\r6\rX\r\r\r\x1b\x1b",
       "transactions_screen.txt"},
      {"names by number", names, "R\r0\rX\r\r\r\x1b\x1b", "names_by_number_screen.txt"},
      {"statements", screen, "R\r1\rX\r\r\r\r\r\x1b\x1b", "statements_screen.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_options(c.settings);
    int status = -1;
    const std::string date = today();
    const std::string out = ledger(c.keys, &status);
    EXPECT_EQ(status, 0);
    const std::string expected = with_date(expected_stream(c.expected), date);
    EXPECT_EQ(out, expected) << readable(out);
  }

  // To the printer, with the paper-change box before each later statement:
  // nothing on standard output, the report in PRINTER.PRN.
  set_options(printed);
  int status = -1;
  const std::string date = today();
  EXPECT_EQ(ledger("R\r1\rX\r\r\r\x1b\x1b", &status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(books_.dir() / "PRINTER.PRN"),
            with_date(expected_stream("statements_printer.txt"), date));
}

}  // namespace
