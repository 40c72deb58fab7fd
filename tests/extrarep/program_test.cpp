// The real extrarep binary as a child process: keys from a file on its
// standard input, standard output to a pipe or a file, and its exit status.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/extrarep/extrarep_fixture.h"
#include "tests/support/other_process.h"

namespace extrarep_test {
namespace {

using ledger_test::detached;

class ProgramTest : public ExtraTest {
 protected:
  void SetUp() override {
    ExtraTest::SetUp();
    add_postings({{"INV1", 100, "19930301", 3, "Sale", 5, 200.00, 35.00, 0, 0, 1, 5},
                  {"BILL", 600, "19930302", 4, "Timber", 1, 0, 0, 40.00, 7.00, 40, 0}});
    Settings s;
    s.your_name = "Fenwick Joinery";
    set_options(s);
    d4close_every();  // the child must be able to lock the books
  }

  std::string command() const {
    return "cd " + shell_quoted(books_.dir().string()) + " && " +
           shell_quoted(built_program("extrarep/extrarep"));
  }

  ProgramRun extrarep(const std::string& keys) {
    std::ofstream(books_.dir() / "keys.in", std::ios::binary) << keys;
    return run_program(command() + " < keys.in 2>/dev/null");
  }
};

TEST_F(ProgramTest, EscOrCtrlCInTheMenuEndWithoutBye) {
  for (const char* keys : {"\x1b", "\x03", "3\x1b"}) {
    const ProgramRun r = extrarep(keys);
    EXPECT_EQ(r.status, 0) << int(keys[0]);
    EXPECT_EQ(r.out.find("bye"), std::string::npos) << r.out;
  }
}

TEST_F(ProgramTest, QuitLeavesByeOnTheThirdLineOfTheClearedConsole) {
  for (const char* keys : {"Q\r", "q\r", "\x05\r"}) {
    const ProgramRun r = extrarep(keys);
    EXPECT_EQ(r.status, 0) << keys;
    // Redirected, the console's clearing writes nothing.
    EXPECT_EQ(r.out, "\r\n\r\nbye\r\n") << keys;
  }
}

// With standard output redirected each report comes out as plain text.
TEST_F(ProgramTest, EachReportFromAKeyFileGoesToStandardOutputAsText) {
  struct Case {
    const char* keys;  // the item, the settings screen left, the report's keys
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"1\rXa", {" NOMINAL LEDGER BALANCES ", "  Not found ???? ???             -200",
                 " Net Total                        -188"}},
      {"2\rXa", {"  OUTSTANDING ACCOUNTS ANALYSIS ", "   0 Not Found                    -47"}},
      {"3\rXa", {"  MONTHLY VAT ANALYSIS ", " 1                          7"}},
      {"4\rXab", {"                      VAT Analysis by bank payment or receipt",
                 " 1 BILL   02/03/93  4 Timber           0     0.00      0.00     7.00      40.00"}},
      {"5\rXa", {" Fenwick Joinery      VAT Summary", " Grand Totals"}},
      {"6\rXabcde", {"                    BALANCE SHEET", "   Sales", " ."}},
  };
  for (const Case& c : cases) {
    const ProgramRun r = extrarep(std::string(c.keys) + "Q\r");
    EXPECT_EQ(r.status, 0) << c.keys;
    for (const char* line : c.lines) {
      EXPECT_NE(r.out.find(std::string("\r\n") + line), std::string::npos)
          << c.keys << ": " << line << "\n"
          << readable(r.out);
    }
    EXPECT_NE(r.out.find(" Date & Time "), std::string::npos) << c.keys;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "no terminal controls: " << c.keys;
    EXPECT_TRUE(r.out.ends_with("\r\n\r\nbye\r\n")) << c.keys;
  }
  // The same into a file, as `extrarep < keys > out.txt` is run.
  std::ofstream(books_.dir() / "keys.in", std::ios::binary) << "5\rXaQ\r";
  ASSERT_EQ(run_program(command() + " < keys.in > out.txt 2>/dev/null").status, 0);
  const std::string written = read_file(books_.dir() / "out.txt");
  EXPECT_NE(written.find("\r\n Grand Totals\r\n"), std::string::npos) << readable(written);
}

// The settings screen is the one thing extrarep writes: what is typed there
// is what independent readers find in OPTION2.DBF.
TEST_F(ProgramTest, ASettingChangedBeforeAReportIsStoredForEveryReader) {
  // Modify, Enter past the nine fields before REPTYPE, 2 in it, Exit: the
  // report then runs without a stop.
  const ProgramRun r = extrarep("6\rM" + std::string(9, '\r') + "2XQ\r");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("Press a Key"), std::string::npos) << readable(r.out);
  EXPECT_NE(r.out.find("BALANCE SHEET"), std::string::npos);
  const std::string in_dir = "cd " + shell_quoted(books_.dir().string()) + " && ";
  const ProgramRun perl = run_program(in_dir + "/usr/bin/perl " +
                                      shell_quoted(source_file("tests/engine/read_dbf.pl")) +
                                      " OPTION2.DBF");
  const ProgramRun python = run_program(in_dir + "/usr/bin/python3 " +
                                        shell_quoted(source_file("tests/engine/read_dbf.py")) +
                                        " OPTION2.DBF");
  ASSERT_EQ(perl.status, 0) << perl.out;
  ASSERT_EQ(python.status, 0) << python.out;
  EXPECT_EQ(perl.out, python.out);
  // One record: the deletion mark, OPTION, YOURN, ADD1 to ADD4, FROM_ACC,
  // TO_ACC, FROM_PER, TO_PER, PAGE, PRADD, PAUSE, REPTYPE, ...
  std::vector<std::string> fields;
  std::istringstream line(perl.out.substr(0, perl.out.find('\n')));
  for (std::string f; std::getline(line, f, '|');) fields.push_back(f);
  ASSERT_GT(fields.size(), 14u) << perl.out;
  EXPECT_EQ(fields[1], "1.00");
  EXPECT_EQ(fields[2], "Fenwick Joinery");
  EXPECT_EQ(fields[11], "23.00");  // PAGE as it was
  EXPECT_EQ(fields[14], "2.00");   // REPTYPE as typed
  EXPECT_EQ(std::count(perl.out.begin(), perl.out.end(), '\n'), 1) << perl.out;
}

TEST_F(ProgramTest, MissingBooksEndWithStatusOne) {
  for (const char* file : {"NAMES2.DBF", "PLX35.NDX", "OPT2.NDX"}) {
    const fs::path aside = books_.dir() / "aside";
    fs::rename(books_.dir() / file, aside);
    // The engine's error window waits for a key; then the program ends.
    EXPECT_EQ(extrarep(" \x1b").status, 1) << file;
    fs::rename(aside, books_.dir() / file);
  }
}

TEST_F(ProgramTest, ASecondProgramOnTheBooksGetsTheLockError) {
  const std::string dir = books_.dir().string();
  const std::string fifo = dir + "/first.in";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FILE* first = popen(
      detached(command() + " < first.in > first.out 2>/dev/null; echo $? > first.status").c_str(),
      "r");
  ASSERT_NE(first, nullptr);
  int probe = -1;
  ASSERT_TRUE(plaxon_test::eventually(
      [&] { return (probe = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }))
      << "the first extrarep never opened its input";
  std::ofstream keys(fifo, std::ios::binary);
  close(probe);
  // The names table, opened first without its lock, is locked when opened
  // again at the end of start-up.
  ASSERT_TRUE(plaxon_test::eventually(
      [&] { return plaxon_test::locked_by_another(books_.dir() / "NAMES2.DBF"); }));

  EXPECT_EQ(extrarep(" \x1b").status, 1);

  keys << "\x1b" << std::flush;
  keys.close();
  pclose(first);
  EXPECT_EQ(read_file(books_.dir() / "first.status"), "0\n");
}

}  // namespace
}  // namespace extrarep_test
