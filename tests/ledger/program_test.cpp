// The real ledger binary as a child process: keys from a file of DOS bytes on
// its standard input, standard output to a pipe, and its exit status.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/ledger/entry_keys.h"
#include "tests/ledger/ledger_fixture.h"
#include "tests/ledger/ledger_readback.h"
#include "tests/ledger/run_program.h"
#include "tests/support/other_process.h"

namespace ledger_test {
namespace {

// Every file of a directory and its bytes, but the keys given to ledger.
std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename() == "keys.in") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    out[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
  }
  return out;
}

using plaxon_test::eventually;
using plaxon_test::locked_by_another;

class ProgramTest : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    d4close_every();  // the child must be able to lock the books
  }

  // Runs ledger in the books' directory with `keys` as its input. `limits`
  // are shell commands run first (ulimit).
  ProgramRun ledger(const std::string& keys, const std::string& limits = "") {
    const fs::path key_file = books_.dir() / "keys.in";
    std::ofstream(key_file, std::ios::binary) << keys;
    std::string command = "cd " + shell_quoted(books_.dir().string()) + " && ";
    if (!limits.empty()) command += limits + " && ";
    command += shell_quoted(built_program("ledger/ledger")) + " < keys.in 2>/dev/null";
    return run_program(command);
  }
};

TEST_F(ProgramTest, EscOnTheMainMenuEndsWithoutBye) {
  for (const char* keys : {"\x1b", "\x03"}) {
    const ProgramRun r = ledger(keys);
    EXPECT_EQ(r.status, 0) << "key " << int(keys[0]);
    EXPECT_EQ(r.out.find("bye"), std::string::npos) << r.out;
  }
}

TEST_F(ProgramTest, QuitWritesByeAndEndsWithStatusZero) {
  for (const char* keys : {"Q\r", "S\rQ\rQ\r", "R\rQ\rQ\r"}) {
    const ProgramRun r = ledger(keys);
    EXPECT_EQ(r.status, 0) << keys;
    EXPECT_NE(r.out.find("\r\nbye\r\n"), std::string::npos) << keys << ": " << r.out;
  }
}

TEST_F(ProgramTest, ThousandsOfMenuStepsRunInASmallStack) {
  // Switching menus, running actions that return to their menu, and a screen
  // action, thousands of times over, under a 256 KiB stack: any nesting per
  // step would overflow it long before the end.
  std::string keys;
  for (int i = 0; i < 3000; ++i) keys += "S\rQ\r";         // main -> postings -> main
  // Reports, its second S item (the postings menu), the reports menu again,
  // and Esc back through the postings menu to the main menu.
  for (int i = 0; i < 2000; ++i) keys += "R\rSS\rR\r\x1b\x1b";
  for (int i = 0; i < 1000; ++i) keys += "3\r\x1bnn";     // a dialogue left posting nothing
  for (int i = 0; i < 300; ++i) keys += "N\rX";            // the names screen
  keys += "Q\r";
  const ProgramRun r = ledger(keys, "ulimit -s 256");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("bye"), std::string::npos);
}

TEST_F(ProgramTest, EndOfInputClosesTheBooksAndEndsWithStatusTwo) {
  const ProgramRun r = ledger("S\r");
  EXPECT_EQ(r.status, 2);
}

TEST_F(ProgramTest, MissingOrUnusableBooksEndWithStatusOne) {
  // The engine's error window waits for a key; then the program ends.
  struct Case {
    const char* remove;
  } cases[] = {{"OPTION2.DBF"}, {"PLX34.NDX"}, {"NAM23.NDX"}, {"NAMES2.DBF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    const fs::path file = books_.dir() / c.remove;
    const fs::path aside = books_.dir() / "aside";
    fs::rename(file, aside);
    const auto before = files_in(books_.dir());
    EXPECT_EQ(ledger(" \x1b").status, 1);
    EXPECT_TRUE(files_in(books_.dir()) == before) << "the books were written to";
    fs::rename(aside, file);
  }
}

TEST_F(ProgramTest, AClosedStandardStreamNeverLandsOnABookFile) {
  // Started with a standard stream closed, a program must not hand its
  // descriptor to a book file: its messages would be written into the books
  // or its keys read out of them. Records beyond PLAXON3's count make the
  // engine report while books check has the table open; the keys make ledger
  // ring its bell in the options form.
  struct Case {
    const char* program;
    const char* redirections;
    bool damaged;  // PLAXON3.DBF holds bytes beyond its count for the run
    int status;
  } cases[] = {
      {"tools/books", "check . 2>&-", true, 1},
      {"ledger/ledger", ">&- < keys.in 2>/dev/null", false, 0},
      {"ledger/ledger", "2>&- < keys.in", false, 0},
      {"ledger/ledger", "<&- 2>/dev/null", false, 2},
      {"extrarep/extrarep", ">&- < extrarep.in 2>/dev/null", false, 0},
      {"extrarep/extrarep", "<&- 2>/dev/null", false, 2},
  };
  const fs::path dir = books_.dir();
  std::ofstream(dir / "keys.in", std::ios::binary) << "O\rMa\x1bXQ\r";
  std::ofstream(dir / "extrarep.in", std::ios::binary) << "Q\r";  // Quit writes "bye"
  const fs::path ledger_table = dir / "PLAXON3.DBF";
  const std::string sound = files_in(dir)["PLAXON3.DBF"];
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.redirections);
    if (c.damaged) std::ofstream(ledger_table, std::ios::binary) << sound << std::string(200, 'X');
    const auto before = files_in(dir);
    const ProgramRun r = run_program("cd " + shell_quoted(dir.string()) + " && " +
                                     shell_quoted(built_program(c.program)) + " " + c.redirections);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(files_in(dir) == before) << "the books were written to";
    if (c.damaged) std::ofstream(ledger_table, std::ios::binary) << sound;
  }
}

TEST_F(ProgramTest, SecondLedgerOnBooksInUseGetsTheLockErrorAndEnds) {
  // The first ledger waits on the main menu with its books open and locked.
  const std::string dir = books_.dir().string();
  const std::string fifo = dir + "/first.in";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FILE* first = popen(detached("cd " + shell_quoted(dir) + " && " + shell_quoted(built_program("ledger/ledger")) +
                                " < first.in > first.out 2>/dev/null; echo $? > first.status")
                          .c_str(),
                      "r");
  ASSERT_NE(first, nullptr);
  // The keys' end opens once the first ledger's shell has opened the other;
  // a child that never gets there fails the test instead of hanging it.
  int probe = -1;
  ASSERT_TRUE(eventually([&] { return (probe = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }))
      << "the first ledger never opened its input";
  std::ofstream keys(fifo, std::ios::binary);
  close(probe);
  // The names table is the last the first ledger opens and locks.
  ASSERT_TRUE(eventually([&] { return locked_by_another(books_.dir() / "NAMES2.DBF"); }));

  const ProgramRun second = ledger(" \x1b");
  EXPECT_EQ(second.status, 1);

  // The first goes on working: a receipt posted after the second gave up.
  keys << "1\rA"
       << fill({{"L00001", kRef}, {"1", kAcc}, {"050393", kDate}, {"01", kPeriod},
                {"After the lock", kDetails}, {"0", kCode}, {"5.00", kAmount}, {"", kAmount},
                {"800", kNominal}, {"00", kRec}})
       << "XQ\r" << std::flush;
  keys.close();
  pclose(first);
  std::ifstream status(books_.dir() / "first.status");
  int first_status = -1;
  status >> first_status;
  EXPECT_EQ(first_status, 0);
  const ProgramRun read = run_program("cd " + shell_quoted(dir) + " && /usr/bin/python3 " +
                                      shell_quoted(source_file("tests/ledger/read_ledger.py")));
  EXPECT_EQ(read.out.substr(0, read.out.find('|', 7)), "L00001|1") << read.out;
  const ProgramRun check =
      run_program(shell_quoted(built_program("tools/books")) + " check " + shell_quoted(dir) + " 2>&1");
  EXPECT_EQ(check.status, 0) << check.out;
}

// Keys from a file, as DOS redirection gives them (an extended key as 0 and
// its scan code): cash posted from the main menu, a multiple entry from the
// postings menu, then Quit; the books of a small business get the five new
// postings after their own, and stay sound.
TEST_F(ProgramTest, AKeyFilePostsCashAndAMultipleEntryOntoDemoBooks) {
  for (const std::string& file : book_file_names()) fs::remove(books_.dir() / file);
  const ProgramRun demo = run_program(shell_quoted(built_program("tools/books")) + " demo " +
                                      shell_quoted(books_.dir().string()) + " 2>&1");
  ASSERT_EQ(demo.status, 0) << demo.out;
  const std::string dir = books_.dir().string();
  const std::vector<std::string> before = python_records(dir);
  ASSERT_GT(before.size(), 10u);

  const std::string ctrl_end("\0u", 2), up("\0H", 2);
  const std::string keys =
      "3\r" "K00001" "1\r" "150" "050393" "01" "Key file cash\r" "100.00" "\r" "yn"
      "S\r" "6\r" "K00002" "1\r" "050393" "01"
      "Materials\r" "\r" "60.00" "400" "1" "Labour\r" "\r" "40.00" "410" "1"
      "\x1b" " " + ctrl_end + up + up + "17.50" "890" "1" "yn"
      "Q\r" "Q\r";
  const ProgramRun r = ledger(keys);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("bye"), std::string::npos);

  std::vector<std::string> expected = before;
  for (const char* posting : {
           "K00001|150|19930305|1|Key file cash|0|0.00|0.00|100.00|0.00|880|0",
           "K00001|1|19930305|1|Key file cash|0|100.00|0.00|0.00|0.00|880|0",
           "K00002|1|19930305|1|Materials|1|0.00|0.00|60.00|0.00|400|0",
           "K00002|1|19930305|1|Labour|1|0.00|0.00|40.00|0.00|410|0",
           "K00002|1|19930305|1|VAT Recd/Paid|1|0.00|0.00|0.00|17.50|890|0",
       })
    expected.push_back(posting);
  EXPECT_EQ(python_records(dir), expected);
  EXPECT_EQ(index_walks(dir), all_indexed(int(expected.size())));
  const ProgramRun check = books_check(dir);
  EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace
}  // namespace ledger_test
