// The ledger killed (SIGKILL) at every write, sync and rename of its books
// while it posts on an entry form, packs and reindexes, the real program
// killed at random moments of posting, and a full disk (a file size limit)
// while it posts and packs: no posting that the user saw saved is lost, the
// books check sound or a reindex makes them so, and a full disk gives a
// clear error.
//
// Each run is a child process forked from the test, which works on the books
// as the program does (the scripted console, the real screens). The child
// tells the parent, at the moment it is stopped, how many keys it had read:
// a posting whose final key was followed by another key read was confirmed
// (the program had come back to wait for the user, which syncs the books).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/dbf_file.h"
#include "ledger/entry_actions.h"
#include "ledger/menu_loop.h"
#include "ledger/pack_files.h"
#include "ledger/reindex_files.h"
#include "tests/ledger/entry_keys.h"
#include "tests/ledger/ledger_fixture.h"
#include "tests/ledger/run_program.h"

namespace ledger_test {
namespace {

struct Stopped {
  bool killed = false;   // stopped by SIGKILL (else it ran to its end)
  long keys_read = 0;    // keys the child had read when it stopped
  std::vector<std::string> errors;  // engine errors it reported, "number detail"
};

// Where the child writes what the parent must know: a pipe, written with
// write() alone (safe at any moment, and never counted as a book write).
int g_report_fd = -1;
long g_keys_total = 0;

void report(const std::string& line) {
  const std::string text = line + "\n";
  [[maybe_unused]] ssize_t n = ::write(g_report_fd, text.data(), text.size());
}

e4error_hook g_window = nullptr;
void report_error(int number, const char* text, const char* detail) {
  report("error " + std::to_string(number) + " " + (detail ? detail : ""));
  if (g_window) g_window(number, text, detail);
}

void stop_now() {
  report("keys " + std::to_string(g_keys_total - script_keys_left()));
  ::raise(SIGKILL);
}

class FaultsTest : public LedgerTest {
 protected:
  // Runs `work` with `keys` in a child on the books of this test, stopped
  // at write `stop_at` (0: never) or ended by `limit_bytes` of file size
  // (0: none). The books are closed here first so the child can lock them.
  Stopped run_child(const std::string& keys, const std::function<void()>& work, long stop_at,
                    long limit_bytes = 0) {
    d4close_every();
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      g_report_fd = fds[1];
      if (limit_bytes > 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
        const rlimit limit{rlim_t(limit_bytes), rlim_t(limit_bytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      script_start();
      w4reset_all();
      w4install_error_window();
      g_window = e4set_error_hook(report_error);
      d4engine_start();
      if (!open_books()) ::_exit(3);
      script_type(keys);
      g_keys_total = script_keys_left();
      long writes = 0;
      if (stop_at > 0)
        engine::set_write_observer([&writes, stop_at] {
          if (++writes == stop_at) stop_now();
        });
      try {
        try {
          work();
        } catch (const ScriptEnded&) {
        }
        // An error met while closing shows its window too, with no key left.
        try {
          d4close_every();
        } catch (const ScriptEnded&) {
        }
      } catch (const std::exception& e) {
        report(std::string("exception ") + e.what());
        ::_exit(4);
      } catch (...) {
        report("exception");
        ::_exit(4);
      }
      engine::set_write_observer(nullptr);
      report("keys " + std::to_string(g_keys_total - script_keys_left()));
      ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Stopped s;
    s.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(s.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      if (line.starts_with("keys ")) s.keys_read = std::stol(line.substr(5));
      if (line.starts_with("error ")) s.errors.push_back(line.substr(6));
      if (line.starts_with("exception")) ADD_FAILURE() << "the child ended by an " << line;
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return s;
  }

  // Opens the books afresh, as a new run of the program would; the engine's
  // messages are kept rather than shown (a window would wait for a key).
  static void open_quietly() {
    d4close_every();
    d4engine_start();
    e4set_error_hook([](int, const char*, const char*) {});
    ASSERT_TRUE(open_books());
  }

  // The references of the ledger's records, read afresh from the disk.
  std::multiset<std::string> references() {
    open_quietly();
    std::multiset<std::string> out;
    d4pick_table(book_handles.ledger_table);
    const int previous = i4make_current(-1);
    for (int r = d4first_record(); r == 0 && !d4at_end(); r = d4step(1)) {
      std::string ref = f4as_text(book_handles.cashref2);
      while (!ref.empty() && ref.back() == ' ') ref.pop_back();
      out.insert(ref);
    }
    i4make_current(previous);
    d4close_every();
    return out;
  }

  ProgramRun books(const char* command) {
    return run_program(shell_quoted(built_program("tools/books")) + " " + command + " " +
                       shell_quoted(books_.dir().string()) + " 2>&1");
  }

  // books check passes, or passes after books reindex. An append stopped
  // between its record and its count leaves the record uncounted (it was
  // never confirmed, and is kept); the next posting takes its place.
  void expect_sound_or_repaired(const std::string& where) {
    ProgramRun check = books("check");
    if (check.status == 0) return;
    const ProgramRun reindex = books("reindex");
    check = books("check");
    if (check.status != 0 && check.out.find("an unfinished record stands after") != std::string::npos) {
      open_quietly();
      d4pick_table(book_handles.ledger_table);
      d4blank_record();
      f4put_text(book_handles.cashref2, "NEXT");
      EXPECT_EQ(d4add_record(), 0);
      d4close_every();
      check = books("check");
    }
    EXPECT_EQ(check.status, 0) << where << "\nreindex: " << reindex.out << "\ncheck: " << check.out;
  }

  // Writes, syncs and renames a run of `work` makes when nothing stops it
  // (the books are left as they were).
  long writes_of(const std::string& keys, const std::function<void()>& work) {
    const fs::path saved = books_.dir().string() + ".writes";
    save(saved);
    const Stopped s = run_child(keys, [&work] {
      long writes = 0;
      engine::set_write_observer([&writes] { ++writes; });
      try {
        work();
      } catch (const ScriptEnded&) {
      }
      d4close_every();
      report("keys " + std::to_string(writes));
      ::_exit(0);
    }, 0);
    restore(saved);
    fs::remove_all(saved);
    return s.keys_read;
  }

  void save(const fs::path& to) {
    d4close_every();
    fs::remove_all(to);
    fs::copy(books_.dir(), to);
  }
  void restore(const fs::path& from) {
    d4close_every();
    for (const auto& entry : fs::directory_iterator(books_.dir())) fs::remove_all(entry.path());
    for (const auto& entry : fs::directory_iterator(from)) fs::copy(entry.path(), books_.dir() / entry.path().filename());
  }
};

// The keys of a posting with reference `ref` on the receipts form and on
// the gross form (which works out the VAT in its row hook).
std::string receipt(const std::string& ref) {
  return "A" + fill({{ref, kRef}, {"1", kAcc}, {"050393", kDate}, {"01", kPeriod},
                     {"Receipt " + ref, kDetails}, {"0", kCode}, {"50.00", kAmount},
                     {"", kAmount}, {"800", kNominal}, {"00", kRec}});
}
std::string gross_invoice(const std::string& ref) {
  return "A" + fill({{ref, kRef}, {"105", kAcc}, {"090393", kDate}, {"03", kPeriod},
                     {"Gross " + ref, kDetails}, {"5", kCode}, {"117.50", kAmount},
                     {"", kAmount}, {"", kAmount}, {"", kAmount}, {"", kAmount},
                     {"", kAmount}, {"1", kNominal}, {"00", kRec}});
}

struct Postings {
  std::string keys;
  std::vector<std::string> refs;
  std::vector<long> last_key;  // index of each posting's final key
};

Postings postings(int count, const char* prefix, std::string (*keys_of)(const std::string&)) {
  Postings p;
  for (int i = 1; i <= count; ++i) {
    const std::string ref = prefix + std::to_string(10000 + i).substr(1);
    p.keys += keys_of(ref);
    p.refs.push_back(ref);
    p.last_key.push_back(long(p.keys.size()) - 1);
  }
  p.keys += "X";
  return p;
}

void add_postings(const std::vector<std::string>& refs) {
  d4pick_table(book_handles.ledger_table);
  for (const std::string& ref : refs) {
    d4blank_record();
    f4put_text(book_handles.cashref2, ref.c_str());
    f4put_int(book_handles.acc_no, 100 + long(ref.back() - '0'));
    f4put_double(book_handles.netrecd, 10.0);
    f4put_int(book_handles.nl_no, 400);
    ASSERT_EQ(d4add_record(), 0);
  }
}

void mark_deleted(int table, long record) {
  d4pick_table(table);
  ASSERT_EQ(d4goto_record(record), 0);
  d4set_deleted(true);
  ASSERT_EQ(d4write_record(), 0);
}

std::vector<std::string> numbered(const char* prefix, int count) {
  std::vector<std::string> refs;
  for (int i = 1; i <= count; ++i) refs.push_back(prefix + std::to_string(10000 + i).substr(1));
  return refs;
}

TEST_F(FaultsTest, KilledAtAnyWriteWhilePostingLosesNoConfirmedPosting) {
  add_postings(numbered("OL", 3));
  // A posting dialogue joins this table with its action and the keys of
  // one posting: its every write is then a kill point.
  struct Form {
    const char* what;
    void (*action)();
    std::string (*keys_of)(const std::string&);
  } forms[] = {{"receipts", receipts_entry, receipt}, {"gross", gross_entry, gross_invoice}};
  const fs::path base = books_.dir().string() + ".base";
  save(base);
  for (const Form& form : forms) {
    const Postings p = postings(4, "K", form.keys_of);
    const long total = writes_of(p.keys, form.action);
    ASSERT_GT(total, 12) << form.what;
    for (long stop = 1; stop <= total; ++stop) {
      const std::string where = std::string(form.what) + " stopped at write " + std::to_string(stop) +
                                " of " + std::to_string(total);
      SCOPED_TRACE(where);
      restore(base);
      const Stopped s = run_child(p.keys, form.action, stop);
      ASSERT_TRUE(s.killed);
      expect_sound_or_repaired(where);
      const auto refs = references();
      for (const std::string& old : numbered("OL", 3)) EXPECT_EQ(refs.count(old), 1u) << old;
      for (size_t i = 0; i < p.refs.size(); ++i) {
        EXPECT_LE(refs.count(p.refs[i]), 1u) << p.refs[i];
        if (s.keys_read >= p.last_key[i] + 2) {
          EXPECT_EQ(refs.count(p.refs[i]), 1u) << p.refs[i] << " was confirmed";
        }
      }
    }
  }
  fs::remove_all(base);
}

TEST_F(FaultsTest, KilledAtAnyWriteOfAPackOrAReindexLosesNoRecord) {
  const std::vector<std::string> all = numbered("PK", 12);
  add_postings(all);
  for (long r : {2, 5, 9}) mark_deleted(book_handles.ledger_table, r);
  const std::set<std::string> dropped = {all[1], all[4], all[8]};
  struct Case {
    const char* what;
    void (*work)();
    const char* keys;
  } cases[] = {{"pack", pack_files, " "}, {"reindex", reindex_files, ""}};
  const fs::path base = books_.dir().string() + ".base";
  save(base);
  for (const Case& c : cases) {
    const long total = writes_of(c.keys, c.work);
    ASSERT_GT(total, 8) << c.what;
    for (long stop = 1; stop <= total; ++stop) {
      const std::string where = std::string(c.what) + " stopped at write " + std::to_string(stop) +
                                " of " + std::to_string(total);
      SCOPED_TRACE(where);
      restore(base);
      ASSERT_TRUE(run_child(c.keys, c.work, stop).killed);
      expect_sound_or_repaired(where);
      const auto refs = references();
      size_t dropped_left = 0;
      for (const std::string& ref : all) {
        EXPECT_LE(refs.count(ref), 1u) << ref;
        if (dropped.count(ref)) {
          dropped_left += refs.count(ref);
        } else {
          EXPECT_EQ(refs.count(ref), 1u) << ref << " was lost";
        }
      }
      // The table is the old one or the packed one, never a mixture.
      EXPECT_TRUE(dropped_left == 0 || dropped_left == dropped.size()) << dropped_left;
    }
  }
  fs::remove_all(base);
}

// The real program, its keys from a file, killed at random moments of a
// run of postings (the moments between writes too): the books check sound
// or a reindex makes them so, no earlier record is touched, and the
// postings kept are the first ones typed, each once.
TEST_F(FaultsTest, TheProgramKilledAtRandomMomentsOfPostingLeavesSoundBooks) {
  add_postings(numbered("OL", 3));
  const Postings p = postings(30, "R", receipt);
  const fs::path base = books_.dir().string() + ".base";
  save(base);
  std::ofstream(base / "keys.in", std::ios::binary) << "1\r" << p.keys << "Q\r";
  const std::string ledger = built_program("ledger/ledger");
  const auto start = [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setsid();
      if (::chdir(books_.dir().c_str()) != 0) ::_exit(5);
      const int in = ::open("keys.in", O_RDONLY);
      const int out = ::open("/dev/null", O_WRONLY);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::execl(ledger.c_str(), ledger.c_str(), static_cast<char*>(nullptr));
      ::_exit(6);
    }
    return pid;
  };
  restore(base);
  const auto began = std::chrono::steady_clock::now();
  int status = 0;
  ::waitpid(start(), &status, 0);
  const long whole_us = long(std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - began).count());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(references().count(p.refs.back()), 1u) << "the run does not post";

  std::mt19937 random(20261225);
  for (int run = 0; run < 40; ++run) {
    restore(base);
    const long after_us = long(random() % uint32_t(whole_us));
    const std::string where = "killed after " + std::to_string(after_us) + " us of " + std::to_string(whole_us);
    SCOPED_TRACE(where);
    const pid_t pid = start();
    ::usleep(useconds_t(after_us));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    expect_sound_or_repaired(where);
    const auto refs = references();
    for (const std::string& old : numbered("OL", 3)) EXPECT_EQ(refs.count(old), 1u) << old;
    size_t kept = 0;
    while (kept < p.refs.size() && refs.count(p.refs[kept]) == 1) ++kept;
    for (size_t i = kept; i < p.refs.size(); ++i) EXPECT_EQ(refs.count(p.refs[i]), 0u) << p.refs[i];
  }
  fs::remove_all(base);
}

// A full disk (here a limit on the size of any file) while posting: the
// engine names the file and why; what was saved before is all there, once,
// and the books check sound once there is room again.
TEST_F(FaultsTest, AFullDiskWhilePostingGivesAClearErrorAndLosesNothing) {
  // The ledger table is the largest file, so that it is the one to meet the
  // limit: its indexes stay well below it.
  add_postings(numbered("OL", 40));
  d4close_every();
  const long room = long(fs::file_size(books_.dir() / "PLAXON3.DBF")) + 4 * 73;
  const Postings p = postings(12, "F", receipt);
  const Stopped s = run_child(p.keys, receipts_entry, 0, room);
  ASSERT_FALSE(s.errors.empty()) << "the limit was never met";
  for (const std::string& e : s.errors) EXPECT_NE(e.find("File too large"), std::string::npos) << e;
  expect_sound_or_repaired("after the full disk");
  const auto refs = references();
  for (const std::string& old : numbered("OL", 40)) EXPECT_EQ(refs.count(old), 1u) << old;
  size_t saved = 0;
  while (saved < p.refs.size() && refs.count(p.refs[saved]) == 1) ++saved;
  EXPECT_GE(saved, 3u) << "the room for four postings was not used";
  for (size_t i = saved; i < p.refs.size(); ++i) EXPECT_EQ(refs.count(p.refs[i]), 0u) << p.refs[i];
}

// A full disk while packing: the packed copy cannot be made whole (the room
// is a byte short of it: the table less the one record marked), the engine
// says so, and the books are as they were.
TEST_F(FaultsTest, AFullDiskWhilePackingGivesAClearErrorAndLeavesTheBooks) {
  const std::vector<std::string> all = numbered("PK", 40);
  add_postings(all);
  mark_deleted(book_handles.ledger_table, 3);
  d4close_every();
  const long table = long(fs::file_size(books_.dir() / "PLAXON3.DBF"));
  const Stopped s = run_child(" ", pack_files, 0, table - 73 - 1);
  ASSERT_FALSE(s.errors.empty());
  bool named = false;
  for (const std::string& e : s.errors) named = named || e.find("PLAXON3") != std::string::npos;
  EXPECT_TRUE(named) << s.errors.front();
  EXPECT_FALSE(fs::exists(books_.dir() / "PLAXON3.BAK")) << "the unfinished copy was left behind";
  expect_sound_or_repaired("after the full disk");
  const auto refs = references();
  for (const std::string& ref : all) EXPECT_EQ(refs.count(ref), 1u) << ref;
}

}  // namespace
}  // namespace ledger_test
