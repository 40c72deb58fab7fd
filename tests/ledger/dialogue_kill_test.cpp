// The ledger killed (SIGKILL) at every write, sync and rename of its books,
// and at moments drawn at random, while the posting dialogues post: cash to
// the ledgers (two postings a turn, one turn declined) and multiple entry
// analysis (three postings a turn, ten in one). A turn is confirmed once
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
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>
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
constexpr long kRandomMoments = 150;

// What the child saw: "more" boxes answered so far, and whether one stands
// on the screen now (shown, its key not yet read). An answered box stays on
// the screen for a moment after its key is read, until the dialogue takes it
// down: it has been counted then, and must not be counted again as shown
// (that would take the next turn, not yet typed, as confirmed). Every turn
// reads keys for its form before its box, so the next key read clears that.
// Both in one value (answered x 2, plus 1 while the last one answered is up),
// stored at once, since the signal handler reads it at any moment.
volatile sig_atomic_t g_boxes = 0;
int g_report_fd = -1;

int boxes_answered() { return g_boxes / 2; }
bool answered_box_up() { return g_boxes % 2 == 1; }

int count_boxes(int key) {
  const bool up = screen_dump().find(kMoreBox) != std::string::npos;
  g_boxes = up ? (boxes_answered() + 1) * 2 + 1 : boxes_answered() * 2;
  return key;
}

// Whether the box stands on the screen: video memory read cell by cell,
// nothing allocated, so that a signal handler may ask.
bool more_box_on_screen() {
  const size_t length = std::strlen(kMoreBox);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column + int(length) <= 80; ++column) {
      size_t i = 0;
      while (i < length && screen_char(row, column + int(i)) == uint8_t(kMoreBox[i])) ++i;
      if (i == length) return true;
    }
  return false;
}

int boxes_shown() { return boxes_answered() + (!answered_box_up() && more_box_on_screen() ? 1 : 0); }

// Tells the parent the boxes shown, and dies (also from a signal handler).
void report_and_die() {
  char text[24];
  int n = 0;
  unsigned shown = unsigned(boxes_shown());
  char digits[12];
  int d = 0;
  do {
    digits[d++] = char('0' + shown % 10);
    shown /= 10;
  } while (shown > 0);
  while (d > 0) text[n++] = digits[--d];
  text[n++] = '\n';
  [[maybe_unused]] ssize_t written = ::write(g_report_fd, text, size_t(n));
  ::raise(SIGKILL);
}

struct Dialogue {
  const char* what;
  void (*action)();
  std::vector<int> keys;            // every turn, the last answered "n"
  std::vector<std::string> turns;   // each turn's reference
  std::vector<size_t> postings;     // and the postings it makes
};

std::vector<int> as_keys(const std::string& typed) { return {typed.begin(), typed.end()}; }

// A turn: its reference, the postings it makes, and its keys but the last
// answer ("y" to more entries, or "n" after the last turn).
struct Turn {
  std::string reference;
  size_t postings;
  std::vector<int> keys;
};

Dialogue dialogue_of(const char* what, void (*action)(), const std::vector<Turn>& turns) {
  Dialogue d{what, action, {}, {}, {}};
  for (size_t i = 0; i < turns.size(); ++i) {
    d.keys.insert(d.keys.end(), turns[i].keys.begin(), turns[i].keys.end());
    d.keys.push_back(i + 1 < turns.size() ? 'y' : 'n');
    d.turns.push_back(turns[i].reference);
    d.postings.push_back(turns[i].postings);
  }
  return d;
}

// Cash from three ledger accounts, one turn declined at the first question.
Dialogue cash_dialogue() {
  std::vector<Turn> turns;
  for (int i = 1; i <= 6; ++i) {
    const std::string ref = "C0000" + std::to_string(i);
    const bool declined = i == 3;
    const std::string form = fill({{ref, kRef}, {"1", kAcc}, {std::to_string(100 * i + 50), kAcc},
                                   {"050393", kDate}, {"01", kPeriod}, {"Cash " + ref, kDetails},
                                   {"25.00", kAmount}, {"", kAmount}});
    turns.push_back({ref, declined ? 0u : 2u, as_keys(form + (declined ? "n" : "y"))});
  }
  return dialogue_of("post cash", post_cash, turns);
}

// Grids of two lines and a VAT line, and one of nine lines and a VAT line.
Dialogue grid_dialogue() {
  std::vector<Turn> turns;
  for (int i = 1; i <= 5; ++i) {
    const std::string ref = "M0000" + std::to_string(i);
    const int lines = i == 4 ? 9 : 2;
    std::vector<int> k = as_keys(fill({{ref, kRef}, {"1", kAcc}, {"050393", kDate}, {"01", kPeriod}}));
    for (int line = 1; line <= lines; ++line) {
      const std::vector<int> l = as_keys(fill({{"Line " + std::to_string(line), kDetails}, {"", kAmount},
                                               {std::to_string(10 + line) + ".00", kAmount},
                                               {std::to_string(400 + line), kNominal}, {"1", kCode}}));
      k.insert(k.end(), l.begin(), l.end());
    }
    // To the VAT line's paid amount: Ctrl-End, then back up three fields.
    for (const int key : {key::ctrl_end, key::up, key::up, key::up}) k.push_back(key);
    const std::vector<int> vat =
        as_keys(fill({{"", kAmount}, {"17.50", kAmount}, {"890", kNominal}, {"1", kCode}}) + "\x1b" + "y");
    k.insert(k.end(), vat.begin(), vat.end());
    turns.push_back({ref, size_t(lines + 1), k});
  }
  return dialogue_of("multiple entry", multiple_entry_action, turns);
}

class DialogueKillTest : public LedgerTest {
 protected:
  // Runs the dialogue in a child, killed at write `stop_at`, or after
  // `stop_after_us` microseconds (both 0: never, and the child reports its
  // writes instead). Returns the boxes shown, or the writes made.
  long run_child(const Dialogue& d, long stop_at, long stop_after_us = 0) {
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
      g_boxes = 0;
      kbd_set_filter(count_boxes);
      long writes = 0;
      engine::set_write_observer([&writes, stop_at] {
        if (++writes == stop_at) report_and_die();
      });
      if (stop_after_us > 0) {
        ::signal(SIGALRM, [](int) { report_and_die(); });
        itimerval timer{};
        timer.it_value.tv_sec = stop_after_us / 1000000;
        timer.it_value.tv_usec = stop_after_us % 1000000;
        ::setitimer(ITIMER_REAL, &timer, nullptr);
      }
      try {
        d.action();
      } catch (const ScriptEnded&) {
      }
      d4close_every();
      engine::set_write_observer(nullptr);
      const bool stopping = stop_at > 0 || stop_after_us > 0;
      if (stop_after_us > 0) report_and_die();  // the run was quicker than the timer
      const std::string text = std::to_string(stopping ? long(boxes_shown()) : writes) + "\n";
      [[maybe_unused]] ssize_t n = ::write(fds[1], text.data(), text.size());
      ::_exit(stopping ? 5 : 0);  // a stopping run must have been stopped
    }
    ::close(fds[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (stop_at == 0 && stop_after_us == 0) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    else EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    return text.empty() ? -1 : std::stol(text);
  }

  ProgramRun books(const char* command) {
    return run_program(shell_quoted(built_program("tools/books")) + " " + command + " " +
                       shell_quoted(dir_.string()) + " 2>&1");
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
    fs::copy(dir_, to);
  }
  void restore(const fs::path& from) {
    d4close_every();
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    for (const auto& entry : fs::directory_iterator(from)) fs::copy(entry.path(), dir_ / entry.path().filename());
  }

  fs::path dir_ = books_.dir();
};

TEST_F(DialogueKillTest, KilledAtAnyWriteNoConfirmedTurnIsLostAndNoHalfTurnStays) {
  // The runs work on memory where there is some: the program syncs the books
  // whenever it waits for a key, which on a disk would be most of the time.
  if (::access("/dev/shm", W_OK) == 0) {
    const fs::path memory = "/dev/shm/" + books_.dir().filename().string();
    save(memory);
    dir_ = memory;
    fs::current_path(dir_);
  }
  const fs::path base = dir_.string() + ".base";
  save(base);
  for (const Dialogue& d : {cash_dialogue(), grid_dialogue()}) {
    restore(base);
    const long total = run_child(d, 0);
    ASSERT_GT(total, 10) << d.what;

    // Run through to its end, it posts every turn.
    std::map<std::string, size_t> whole = references();
    for (size_t t = 0; t < d.turns.size(); ++t) EXPECT_EQ(whole[d.turns[t]], d.postings[t]) << d.what << " " << d.turns[t];
    // Every write, then moments drawn at random over a whole run's time.
    const auto started = std::chrono::steady_clock::now();
    restore(base);
    run_child(d, 0);
    const long run_us = long(std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - started).count());
    std::mt19937 rng(1993);
    long mended = 0;  // runs whose books a reindex made sound
    const long moments = kRandomMoments;
    for (long stop = 1; stop <= total + moments; ++stop) {
      const bool at_write = stop <= total;
      const long after_us = at_write ? 0 : 1 + long(rng() % uint32_t(run_us));
      const std::string where = std::string(d.what) + (at_write ? " stopped at write " + std::to_string(stop) +
                                " of " + std::to_string(total) : " stopped after " + std::to_string(after_us) +
                                " us of " + std::to_string(run_us));
      SCOPED_TRACE(where);
      restore(base);
      const long confirmed = at_write ? run_child(d, stop) : run_child(d, 0, after_us);
      ASSERT_GE(confirmed, 0);
      ProgramRun check = books("check");
      if (check.status != 0) {
        ++mended;
        const ProgramRun reindex = books("reindex");
        check = books("check");
        EXPECT_EQ(check.status, 0) << "reindex: " << reindex.out << "\ncheck: " << check.out;
      }
      std::map<std::string, size_t> refs = references();
      for (size_t t = 0; t < d.turns.size(); ++t) {
        const size_t held = refs[d.turns[t]];
        if (long(t) < confirmed) EXPECT_EQ(held, d.postings[t]) << d.turns[t] << " was confirmed";
        else EXPECT_TRUE(held == 0 || held == d.postings[t]) << d.turns[t] << ": " << held << " postings";
      }
    }
    std::printf("%s: killed at %ld writes and at %ld moments at random; %ld of the runs mended by a reindex\n",
                d.what, total, moments, mended);
  }
  fs::remove_all(base);
  if (dir_ != books_.dir()) {
    fs::current_path(books_.dir());
    fs::remove_all(dir_);
  }
}

}  // namespace
}  // namespace ledger_test
