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

#include "tests/ledger/ledger_fixture.h"
#include "tests/ledger/run_program.h"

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

// True once another process holds a lock on any part of `file`.
bool locked_by_another(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDWR);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool locked = fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  close(fd);
  return locked;
}

// Polls `condition` until it holds or a deadline generous for a slow, busy
// machine passes; true when it held.
template <typename Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    usleep(10000);
  }
  return true;
}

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
  for (int i = 0; i < 1000; ++i) keys += "3\r ";           // an action and its message box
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

  keys << "Q\r" << std::flush;
  keys.close();
  pclose(first);
  std::ifstream status(books_.dir() / "first.status");
  int first_status = -1;
  status >> first_status;
  EXPECT_EQ(first_status, 0);
}

}  // namespace
}  // namespace ledger_test
