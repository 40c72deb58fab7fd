// The ledger killed (SIGKILL) at every write, sync and rename of its books
// while the posting dialogues post: cash to the ledgers (two postings a
// turn) and multiple entry analysis (three a turn). A turn is confirmed once
// the box "Do you want to post more entries" has been shown. However the run
// ends: every confirmed turn is in the books whole, once; a turn that was not
// confirmed is there whole or not at all, never half; and the books check
// sound, or a reindex makes them so.
//
// Each run is a child forked from the test, working on the books as the
// program does (the scripted console, the real screens). At the moment it is
// stopped the child tells the parent, through a pipe, how many boxes it had
// shown.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "engine/dbf_file.h"
#include "ledger/multiple_entry.h"
#include "ledger/post_cash.h"
#include "platform/keyboard.h"
#include "tests/ledger/entry_keys.h"
#include "tests/ledger/ledger_fixture.h"
#include "tests/ledger/run_program.h"

namespace ledger_test {
namespace {

constexpr const char* kMoreBox = "Do you want to post more entries";

// What the child saw: "more" boxes answered so far, and whether one stands
// on the screen now (shown, its key not yet read).
int g_boxes_answered = 0;
int g_report_fd = -1;

int count_boxes(int key) {
  if (screen_dump().find(kMoreBox) != std::string::npos) ++g_boxes_answered;
  return key;
}

int boxes_shown() {
  return g_boxes_answered + (screen_dump().find(kMoreBox) != std::string::npos ? 1 : 0);
}

void report_and_die() {
  const std::string text = std::to_string(boxes_shown()) + "\n";
  [[maybe_unused]] ssize_t n = ::write(g_report_fd, text.data(), text.size());
  ::raise(SIGKILL);
}

struct Dialogue {
  const char* what;
  void (*action)();
  std::vector<int> keys;            // every turn, the last answered "n"
  std::vector<std::string> turns;   // each turn's reference
  size_t postings_per_turn;
};

std::vector<int> as_keys(const std::string& typed) { return {typed.begin(), typed.end()}; }

Dialogue cash_dialogue() {
  Dialogue d{"post cash", post_cash, {}, {}, 2};
  for (int i = 1; i <= 3; ++i) {
    const std::string ref = "C0000" + std::to_string(i);
    const std::string form = fill({{ref, kRef}, {"1", kAcc}, {std::to_string(100 + i), kAcc},
                                   {"050393", kDate}, {"01", kPeriod}, {"Cash " + ref, kDetails},
                                   {"25.00", kAmount}, {"", kAmount}});
    const std::vector<int> k = as_keys(form + (i < 3 ? "yy" : "yn"));
    d.keys.insert(d.keys.end(), k.begin(), k.end());
    d.turns.push_back(ref);
  }
  return d;
}

Dialogue grid_dialogue() {
  Dialogue d{"multiple entry", multiple_entry_action, {}, {}, 3};
  for (int i = 1; i <= 3; ++i) {
    const std::string ref = "M0000" + std::to_string(i);
    std::vector<int> k = as_keys(fill({{ref, kRef}, {"1", kAcc}, {"050393", kDate}, {"01", kPeriod},
                                       {"Materials", kDetails}, {"", kAmount}, {"60.00", kAmount},
                                       {"400", kNominal}, {"1", kCode}, {"Labour", kDetails},
                                       {"", kAmount}, {"40.00", kAmount}, {"410", kNominal},
                                       {"1", kCode}}));
    // To the VAT line's paid amount: Ctrl-End, then back up three fields.
    for (const int key : {key::ctrl_end, key::up, key::up, key::up}) k.push_back(key);
    const std::vector<int> vat = as_keys(fill({{"", kAmount}, {"17.50", kAmount}, {"890", kNominal},
                                               {"1", kCode}}) + "\x1b" + (i < 3 ? "yy" : "yn"));
    k.insert(k.end(), vat.begin(), vat.end());
    d.keys.insert(d.keys.end(), k.begin(), k.end());
    d.turns.push_back(ref);
  }
  return d;
}

class DialogueKillTest : public LedgerTest {
 protected:
  // Runs the dialogue in a child, killed at write `stop_at` (0: never, and
  // the child reports its writes instead). Returns the boxes shown, or the
  // writes made.
  long run_child(const Dialogue& d, long stop_at) {
    d4close_every();
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      g_report_fd = fds[1];
      fresh_screen();
      e4set_error_hook([](int, const char*, const char*) {});
      d4engine_start();
      if (!open_books()) ::_exit(3);
      for (const int k : d.keys) script_keys({k});
      g_boxes_answered = 0;
      kbd_set_filter(count_boxes);
      long writes = 0;
      engine::set_write_observer([&writes, stop_at] {
        if (++writes == stop_at) report_and_die();
      });
      try {
        d.action();
      } catch (const ScriptEnded&) {
      }
      d4close_every();
      engine::set_write_observer(nullptr);
      const std::string text = std::to_string(stop_at == 0 ? writes : long(boxes_shown())) + "\n";
      [[maybe_unused]] ssize_t n = ::write(fds[1], text.data(), text.size());
      ::_exit(stop_at == 0 ? 0 : 5);  // a stopping run must have been stopped
    }
    ::close(fds[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (stop_at == 0) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    else EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    return text.empty() ? -1 : std::stol(text);
  }

  ProgramRun books(const char* command) {
    return run_program(shell_quoted(built_program("tools/books")) + " " + command + " " +
                       shell_quoted(books_.dir().string()) + " 2>&1");
  }

  // The ledger's references and how often each stands there, read afresh.
  std::map<std::string, size_t> references() {
    d4close_every();
    d4engine_start();
    e4set_error_hook([](int, const char*, const char*) {});
    std::map<std::string, size_t> out;
    if (!open_books()) return out;
    d4pick_table(book_handles.ledger_table);
    for (long n = 1; n <= d4record_count(); ++n) {
      d4goto_record(n);
      std::string ref = f4as_text(book_handles.cashref2);
      ref.erase(ref.find_last_not_of(' ') + 1);
      ++out[ref];
    }
    d4close_every();
    return out;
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

TEST_F(DialogueKillTest, KilledAtAnyWriteNoConfirmedTurnIsLostAndNoHalfTurnStays) {
  const fs::path base = books_.dir().string() + ".base";
  save(base);
  for (const Dialogue& d : {cash_dialogue(), grid_dialogue()}) {
    restore(base);
    const long total = run_child(d, 0);
    ASSERT_GT(total, 10) << d.what;
    // Run through to its end, it posts every turn.
    for (const auto& ref : d.turns) EXPECT_EQ(references()[ref], d.postings_per_turn) << d.what << " " << ref;
    for (long stop = 1; stop <= total; ++stop) {
      const std::string where = std::string(d.what) + " stopped at write " + std::to_string(stop) + " of " +
                                std::to_string(total);
      SCOPED_TRACE(where);
      restore(base);
      const long confirmed = run_child(d, stop);
      ASSERT_GE(confirmed, 0);
      ProgramRun check = books("check");
      if (check.status != 0) {
        const ProgramRun reindex = books("reindex");
        check = books("check");
        EXPECT_EQ(check.status, 0) << "reindex: " << reindex.out << "\ncheck: " << check.out;
      }
      std::map<std::string, size_t> refs = references();
      for (size_t t = 0; t < d.turns.size(); ++t) {
        const size_t held = refs[d.turns[t]];
        if (long(t) < confirmed) EXPECT_EQ(held, d.postings_per_turn) << d.turns[t] << " was confirmed";
        else EXPECT_TRUE(held == 0 || held == d.postings_per_turn) << d.turns[t] << ": " << held << " postings";
      }
    }
  }
  fs::remove_all(base);
}

}  // namespace
}  // namespace ledger_test
