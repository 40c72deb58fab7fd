// The benchmark suite: the engine, the reports and the browse screen against
// their peers and against the floor, on the same books for every side, at
// 10,000, 100,000 and 1,000,000 postings, every figure the median and range
// of several rounds. Prints one table (Markdown), then what the figures
// were checked against.
//
// usage: suite_bench WORK_DIR BUILD_DIR [--sizes N,N,...] [--no-journal-peers] [--engine]
//   WORK_DIR   scratch space (a few gigabytes at 1,000,000 postings); emptied first
//   BUILD_DIR  the build tree: its tools/books, ledger/ledger, extrarep/extrarep
//   --sizes    other sizes than 10000,100000,1000000 (a quick look: --sizes 10000)
//   --no-journal-peers   leave out hledger and ledger-cli (they take minutes)
//   --engine   only the engine's rows: the walks and finds, and at 1,000,000
//              postings the appends, the reindex and the pack
// The peers: libsqlite3 (linked in), /usr/bin/hledger, /usr/bin/ledger
// (bench/install-peers puts them on the machine).
//
// The engine's side against hledger and ledger-cli is suite_sum_accounts,
// beside this program (sum_accounts.cpp). suite_bench --reindex DIR and
// --pack DIR are the reindex and the pack as processes of their own, for
// their memory; suite_bench --append DIR appends the 100,000 postings of the
// appends' rows to the books in DIR and prints the time (to look into it
// with a profiler).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/suite/browse_keys.h"
#include "bench/suite/child_run.h"
#include "bench/suite/engine_steps.h"
#include "bench/suite/floor.h"
#include "bench/suite/in_folder.h"
#include "bench/suite/journal_writer.h"
#include "bench/suite/ledger_sums.h"
#include "bench/suite/process_memory.h"
#include "bench/suite/report_runs.h"
#include "bench/suite/rounds.h"
#include "bench/suite/sqlite_peer.h"
#include "bench/suite/sqlite_report_peer.h"
#include "engine/d4.h"

namespace {

namespace fs = std::filesystem;
using namespace suite;
using Clock = std::chrono::steady_clock;

// The size is compared for equality, so a run at 2,000,000 postings gets neither the steps kept
// for the large books nor the goals judged on them.
constexpr long kLarge = 1'000'000;       // the size the goals are set at
constexpr long kAppends = 100'000;
constexpr long kJournalLimit = 100'000;  // hledger and ledger-cli take no more in reasonable time
constexpr int kFinds = 10'000;
constexpr int kPages = 10'000;
// MemoryPeak counts in KiB, so this both turns a peak into MiB for the table and scales a limit:
// 32 * kMiB is 32,768 KiB.
constexpr double kMiB = 1024;            // KiB in a MiB

// Ends the whole run with status 1. std::exit does not unwind the callers' locals, and main prints
// the table only after its last size, so a failure in any step leaves the scratch files in
// WORK_DIR and no table.
[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "suite_bench: %s\n", why.c_str());
  std::exit(1);
}

// Reads steady_clock, which does not jump when the system's time of day is set during a run.
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Times `step` kRounds times; `prepare` (untimed) before each round.
Rounds rounds_of(const std::function<double()>& step, const std::function<void()>& prepare = {}) {
  // The step returns its own seconds instead of being timed here, so that it can leave its
  // preparation out of the figure. A negative result means that it failed, and that stops the run
  // before a bad value can enter a median.
  Rounds r;
  for (int i = 0; i < kRounds; ++i) {
    if (prepare) prepare();
    const double seconds = step();
    if (seconds < 0) fail("a step failed");
    r.values.push_back(seconds);
  }
  return r;
}

// For work that does not time itself: the whole call counts, including any opening and closing
// done inside it. Such work has no way to return a failure, so the callers check its results
// afterwards.
Rounds timed_rounds(const std::function<void()>& work) {
  return rounds_of([&] {
    const auto start = Clock::now();
    work();
    return since(start);
  });
}

// A program's runs: their wall times and the highest memory of any.
struct Runs {
  Rounds seconds;
  Rounds cpu;
  MemoryPeak memory;
};

// The counterpart of rounds_of for separate programs. Wall time, processor time and memory come
// from the same kRounds runs, and one failed run ends the suite. The output path is the same in
// each round, so afterwards the callers look at a single file.
Runs child_rounds(const std::vector<std::string>& argv, const std::string& folder, const std::string& input = "",
                  const std::string& output = "", const std::function<void()>& prepare = {}) {
  Runs runs;
  for (int i = 0; i < kRounds; ++i) {
    if (prepare) prepare();
    const ChildRun run = run_child(argv, folder, input, output);
    if (!run.ok) fail("failed: " + argv[0] + " in " + folder);
    runs.seconds.values.push_back(run.seconds);
    runs.cpu.values.push_back(run.cpu_seconds);
    runs.memory.take(run.memory);
  }
  return runs;
}

// ---- the table ------------------------------------------------------------

enum class Goal { none, met, missed };

// The cells are already text by the time a row is stored; only the verdict stays apart, so that
// print_table can add it to the goal. Zero postings prints as an empty cell, and Goal::none leaves
// the goal's text without a verdict.
struct Row {
  std::string measure;
  long postings = 0;
  std::string engine;
  std::string peer;
  std::string ratio;  // peer's time over the engine's
  std::string floor;  // the engine's time over the floor's
  std::string goal;
  Goal state = Goal::none;
};
// Rows are printed in the order they were added, so the order of the steps in main is also the
// order of the table.
std::vector<Row> table;

Goal judged(bool met) { return met ? Goal::met : Goal::missed; }

void add_row(std::string measure, long postings, std::string engine, std::string peer = "", std::string ratio = "",
             std::string floor = "", std::string goal = "", Goal state = Goal::none) {
  table.push_back({std::move(measure), postings, std::move(engine), std::move(peer), std::move(ratio),
                   std::move(floor), std::move(goal), state});
}

// A comma goes before a digit when the number of digits left is a multiple of three. For 1000000
// that is at i = 1 (six left) and i = 4 (three left), giving 1,000,000. A minus sign would be
// counted as a digit, so n must not be negative.
std::string count_text(long n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The format must take exactly one double. Text longer than 63 characters is cut by snprintf, not
// written past the buffer.
std::string fixed_text(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string mib_text(const MemoryPeak& m) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1f MiB (file pages %.0f MiB)", double(m.anon_kib) / kMiB,
                double(m.file_kib) / kMiB);
  return text;
}

void print_table() {
  std::printf("| measure | postings | engine | peer | peer / engine | engine / floor | goal |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const Row& r : table) {
    std::string goal = r.goal;
    if (r.state != Goal::none) goal += r.state == Goal::met ? ": met" : ": MISSED";
    // The string made by count_text is a temporary that lives until the end of the full printf
    // statement, so its c_str() is still valid while the row is printed.
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", r.measure.c_str(),
                r.postings ? count_text(r.postings).c_str() : "", r.engine.c_str(), r.peer.c_str(),
                r.ratio.c_str(), r.floor.c_str(), goal.c_str());
  }
}

// ---- the steps ------------------------------------------------------------

struct Setup {
  fs::path work, build, self;
  bool journal_peers = true;
  std::string books_tool() const { return (build / "tools" / "books").string(); }
};

// The bytes of the ledger's four index files.
uintmax_t index_bytes(const fs::path& books) {
  uintmax_t bytes = 0;
  for (const char* name : {"PLX32.NDX", "PLX33.NDX", "PLX34.NDX", "PLX35.NDX"}) bytes += fs::file_size(books / name);
  return bytes;
}
// Set by make_books and read by commands, which needs the size from before its own reindex
// rewrites the files.
uintmax_t demo_index_bytes = 0;  // as `books demo` left them at 1,000,000 postings

// Makes fresh books in a folder named after their size, removing what an earlier pass left there.
// At the large size it must also measure the index files now, before any later step can change
// them.
fs::path make_books(const Setup& s, long postings) {
  const fs::path dir = s.work / ("books-" + std::to_string(postings));
  fs::remove_all(dir);
  const ChildRun made =
      run_child({s.books_tool(), "demo", dir.string(), "--postings", std::to_string(postings)}, s.work.string());
  if (!made.ok) fail("books demo failed at " + std::to_string(postings));
  if (postings == kLarge) {
    demo_index_bytes = index_bytes(dir);
    add_row("private memory: `books demo`", postings, mib_text(made.memory), "", "", "", "< 32 MiB",
                     judged(double(made.memory.anon_kib) < 32 * kMiB));
  }
  return dir;
}

// The in-process steps' peak private memory, for the large books: each step
// run once more with the sampler on, apart from the timed rounds (the
// sampler's reading of /proc slows what runs beside it).
struct StepMemory {
  std::string step;
  MemoryPeak peak;
};
std::vector<StepMemory> in_process;

// Runs the step once more under the sampler and keeps only its peak. Main turns the kept peaks
// into rows after the other steps, which is why these rows stand apart from the timings they
// belong to. Below the large size the step is not run at all.
void sampled(const std::string& step, long postings, const std::function<void()>& once) {
  if (postings != kLarge) return;
  MemorySampler sampler;
  sampler.start();
  once();
  in_process.push_back({step, sampler.stop()});
}

// The peers' figures at the size in hand, for the report rows: hledger's
// and ledger-cli's balance (up to kJournalLimit postings) and sqlite3's sum
// per account.
struct PeerFigures {
  Rounds hledger, ledger_cli, sqlite_accounts;
};
// Filled by sums_against_sqlite and journal_peers and read by the report rows, so both must run
// before reports. Empty Rounds mean that the peer was not run at this size.
PeerFigures peers_now;

// The floor is timed first, on a copy in memory, and the copy is dropped before the engine walks.
// The walks are then checked against the number of postings and the floor's balance before any row
// is added, so a walk that skips records ends the run instead of showing a good time.
void walks_and_finds(const fs::path& books, long postings) {
  FloorTable floor;
  if (!load_floor(books.string(), "PLX33", &floor)) fail("cannot load the floor's copy");
  double floor_balance = 0, walk_balance = 0;
  const Rounds floor_file = timed_rounds([&] { floor_balance = floor_in_file_order(floor); });
  const Rounds floor_index = timed_rounds([&] { floor_balance = floor_in_index_order(floor); });
  floor = FloorTable{};  // the copy is not the engine's memory
  long walked = 0;
  const Rounds in_order = rounds_of([&] {
    const Walked w = walk_postings(books, nullptr);
    walked = w.records;
    walk_balance = w.balance;
    return w.seconds;
  });
  if (walked != postings) fail("the walk in record order missed postings");
  // The two balances add many doubles by different routes, so they are not expected to match to
  // the last bit. The allowance grows with the books: 0.005 for each posting, which is 50.00 at
  // 10,000 postings.
  if (std::abs(walk_balance - floor_balance) > 0.005 * double(postings)) fail("the walk and the floor disagree");
  const Rounds by_index = rounds_of([&] {
    const Walked w = walk_postings(books, "PLX33");
    walked = w.records;
    return w.seconds;
  });
  if (walked != postings) fail("the walk by PLX33 missed postings");
  const Rounds finds = rounds_of([&] { return find_accounts(books, kFinds); });
  sampled("walks", postings, [&] {
    walk_postings(books, nullptr);
    walk_postings(books, "PLX33");
    find_accounts(books, kFinds);
  });

  const bool large = postings == kLarge;
  add_row("floor: four amounts parsed in file order, from memory", postings, show_seconds(floor_file));
  add_row("floor: the same in PLX33 order", postings, show_seconds(floor_index));
  // Each walk is set against the floor that reads in the same order, since jumping about in memory
  // by index costs the floor time too. With medians of 0.030 s for the walk and 0.020 s for the
  // floor the ratio is 1.5.
  const double in_order_x = median_ratio(in_order, floor_file), by_index_x = median_ratio(by_index, floor_index);
  add_row("walk in record order, four amounts", postings, show_seconds(in_order), "", "",
                   show_ratio(in_order, floor_file), large ? "<= 2x floor" : "",
                   large ? judged(in_order_x <= 2) : Goal::none);
  add_row("walk by PLX33, four amounts", postings, show_seconds(by_index), "", "",
                   show_ratio(by_index, floor_index), large ? "<= 1.5x floor" : "",
                   large ? judged(by_index_x <= 1.5) : Goal::none);
  add_row(count_text(kFinds) + " finds by PLX33", postings, show_seconds(finds));
}

// Times each kind of sum by three engine routes and by sqlite3, and adds the rows only after all
// three results agree with sqlite3's. The peer's database is built by the constructor, outside the
// timings.
void sums_against_sqlite(const Setup& s, const fs::path& books, long postings) {
  SqlitePeer peer(books.string(), (s.work / ("sqlite-" + std::to_string(postings) + ".db")).string());
  if (!peer.ok()) fail("sqlite3: " + peer.error());
  const bool large = postings == kLarge;
  for (const SumKind kind : kSumKinds) {
    Sums by_index, in_order, by_scan, theirs;
    Rounds engine_index, engine_order, engine_scan;
    {
      // The engine's sums take no folder, so they must run while this object is alive. The block
      // ends it before sqlite3 is timed.
      InFolder here(books);
      engine_index = timed_rounds([&] { by_index = engine_sums_by_index(kind); });
      engine_order = timed_rounds([&] { in_order = engine_sums_in_record_order(kind); });
      engine_scan = timed_rounds([&] { by_scan = engine_sums_by_scan(kind); });
      sampled(std::string("sums: ") + sum_name(kind), postings, [&] {
        engine_sums_by_index(kind);
        engine_sums_in_record_order(kind);
        engine_sums_by_scan(kind);
      });
    }
    // The error is looked at after the rounds, because the timed call returns the sums and not a
    // status. It must come before the comparison, or a failed query would be reported as a
    // difference in the sums.
    const Rounds sqlite = timed_rounds([&] { theirs = peer.sums(kind); });
    // Kept for the report rows at the large size, which show this sum beside the report for
    // comparison.
    if (kind == SumKind::account) peers_now.sqlite_accounts = sqlite;
    if (!peer.ok()) fail("sqlite3: " + peer.error());
    for (const Sums* mine : {&by_index, &in_order, &by_scan}) {
      const std::string differ = sums_differ(*mine, theirs);
      if (!differ.empty()) fail(std::string(sum_name(kind)) + ": the engine and sqlite3 differ, " + differ);
    }
    for (const auto& [how, r] : {std::pair{"by " + std::string(sum_index(kind)), engine_index},
                                 std::pair{std::string("in record order"), engine_order},
                                 std::pair{std::string("by a scan in file order"), engine_scan}}) {
      // Both halves of the goal must hold. If sqlite3 takes 0.9 s and the engine 0.2 s, the engine
      // is under 0.25 s but the ratio is 4.5, so the goal is missed.
      const double x = median_ratio(sqlite, r);
      add_row(std::string(sum_name(kind)) + ", " + how, postings, show_seconds(r),
                       "sqlite3 " + show_seconds(sqlite), show_ratio(sqlite, r), "",
                       large ? ">= 5x, < 0.25 s" : "", large ? judged(x >= 5 && r.median() < 0.25) : Goal::none);
    }
  }
}

// Decimal units, unlike the memory figures: 1,500,000 bytes is 1.5 MB. The unit is chosen before
// rounding, so 999,999 bytes prints as 1000.0 kB.
std::string bytes_text(uintmax_t bytes) {
  return bytes < 1'000'000 ? fixed_text("%.1f kB", double(bytes) / 1e3) : fixed_text("%.1f MB", double(bytes) / 1e6);
}

// A report at the large size: against the same report done by a program on
// sqlite3 (the goal's peer) and, for comparison only, sqlite3's sum per
// account; its memory.
void report_against_sqlite(const ReportRun& run, const Runs& runs, const std::string& measure,
                           const fs::path& output, SqliteReportPeer& like, const fs::path& like_output) {
  long lines = 0;
  const Rounds theirs = timed_rounds([&] { lines = like.write_report(run.report, like_output.string()); });
  if (lines < 0) fail(std::string("sqlite3, ") + run.name + ": " + like.error());
  // A listing is the same postings' lines on both sides: as many bytes to
  // within the headings' and the blanks' differences.
  const uintmax_t bytes = fs::file_size(output), their_bytes = fs::file_size(like_output);
  // Only listings are compared by size. With 1,000,000 bytes from the program, 1,040,000 from
  // sqlite3 passes and 1,060,000 ends the run. The division is sound because reports has already
  // refused an empty output.
  if (run.listing && std::abs(double(their_bytes) / double(bytes) - 1) > 0.05)
    fail(std::string("sqlite3, ") + run.name + ": not the report's lines (" + bytes_text(their_bytes) + " against " +
         bytes_text(bytes) + ")");
  const std::string what = std::string(run.listing ? "a listing" : "GROUP BY") + ", " + bytes_text(their_bytes);
  const long postings = kLarge;
  // The judged row. The engine's time is that of a whole process, start to end, while sqlite3
  // works in this process on a database that is already built.
  add_row(measure, postings, show_seconds(runs.seconds),
          "sqlite3, the same report (" + what + ") " + show_seconds(theirs), show_ratio(theirs, runs.seconds), "",
          ">= 5x, < 0.25 s", judged(median_ratio(theirs, runs.seconds) >= 5 && runs.seconds.median() < 0.25));
  // This row passes no goal, so print_table gives it no verdict.
  add_row(measure, postings, show_seconds(runs.seconds),
          "sqlite3 balance per account only (not this report's work) " + show_seconds(peers_now.sqlite_accounts),
          show_ratio(peers_now.sqlite_accounts, runs.seconds));
  add_row(std::string("private memory: report ") + run.name, postings, mib_text(runs.memory), "", "", "",
          "< 32 MiB", judged(double(runs.memory.anon_kib) < 32 * kMiB));
}

// A report below the large size: against hledger's and ledger-cli's balance.
void report_against_journal_peers(const Runs& runs, const std::string& measure, long postings) {
  bool compared = false;
  for (const auto& [name, peer] : {std::pair{"hledger balance ", &peers_now.hledger},
                                   std::pair{"ledger-cli balance ", &peers_now.ledger_cli}}) {
    // A peer has no figures when the books are above kJournalLimit, when --no-journal-peers was
    // given or when its program is absent. If neither has any, the report still gets one row with
    // its time alone.
    if (peer->empty()) continue;
    compared = true;
    add_row(measure, postings, show_seconds(runs.seconds), name + show_seconds(*peer),
            show_ratio(*peer, runs.seconds), "", ">= 100x", judged(median_ratio(*peer, runs.seconds) >= 100));
  }
  if (!compared) add_row(measure, postings, show_seconds(runs.seconds));
}

// Each report of both programs, run as the program, its output to a file.
void reports(const Setup& s, const fs::path& books, long postings) {
  // This changes the options in the books themselves, not in a copy, and must come before the
  // first report so that the output goes to a file.
  if (!set_report_to_file(books.string())) fail("cannot set the options for the reports");
  const fs::path keys = s.work / "report.keys", output = s.work / "report.out";
  const fs::path database = s.work / "sqlite-reports.db", like_output = s.work / "sqlite-report.out";
  std::unique_ptr<SqliteReportPeer> like;
  if (postings == kLarge) {
    like = std::make_unique<SqliteReportPeer>(books.string(), database.string());
    if (!like->ok()) fail("sqlite3: " + like->error());
  }
  for (const ReportRun& run : report_runs()) {
    // The stream is a temporary, destroyed at the end of this statement. The keys are therefore
    // flushed and the file closed before the program that reads them is started.
    std::ofstream(keys) << report_keys(run);
    const std::string program = (s.build / run.program / run.program).string();
    const Runs runs = child_rounds({program}, books.string(), keys.string(), output.string());
    // Keys that reach no report end the program with nothing written.
    if (fs::file_size(output) == 0) fail(std::string("report: ") + run.name + " wrote nothing");
    const std::string measure = std::string("report: ") + run.name + " (`" + run.program + "`, " +
                                bytes_text(fs::file_size(output)) + " to a file)";
    if (like) {
      report_against_sqlite(run, runs, measure, output, *like, like_output);
    } else {
      report_against_journal_peers(runs, measure, postings);
    }
  }
  // The peer is destroyed before its database file is removed below. At other sizes there was no
  // peer and no database, and fs::remove just returns false for a file that does not exist.
  like.reset();
  for (const fs::path& scratch : {output, like_output, database}) fs::remove(scratch);
}

// Writes the books out as a journal and times balance in each peer against suite_sum_accounts, so
// that both sides pay for starting a process, reading the data and printing. The limit itself is
// included: 100,000 postings are compared, 1,000,000 are not.
void journal_peers(const Setup& s, const fs::path& books, long postings) {
  if (!s.journal_peers || postings > kJournalLimit) return;
  const fs::path journal = s.work / ("postings-" + std::to_string(postings) + ".journal");
  long written = 0;
  if (!write_journal(books.string(), journal.string(), &written) || written != postings)
    fail("cannot write the journal");
  // The program is looked for beside this one, by way of the resolved path in s.self, and not in
  // BUILD_DIR.
  const Runs engine = child_rounds({(s.self.parent_path() / "suite_sum_accounts").string(), books.string()},
                                   s.work.string(), "",
                                   (s.work / "engine.out").string());
  struct Peer {
    const char* name;
    std::vector<std::string> argv;
  };
  const Peer peers[] = {{"hledger", {"/usr/bin/hledger", "-f", journal.string(), "balance"}},
                        {"ledger-cli", {"/usr/bin/ledger", "-f", journal.string(), "balance"}}};
  for (const Peer& p : peers) {
    if (!fs::exists(p.argv[0])) {
      add_row("balance per account, a process", postings, show_seconds(engine.seconds),
                       std::string(p.name) + " absent (bench/install-peers)");
      // Skipping an absent peer leaves its entry in peers_now empty, and the report rows then
      // leave it out too.
      continue;
    }
    const Runs theirs = child_rounds(p.argv, s.work.string(), "", (s.work / "peer.out").string());
    (std::strcmp(p.name, "hledger") == 0 ? peers_now.hledger : peers_now.ledger_cli) = theirs.seconds;
    const double x = median_ratio(theirs.seconds, engine.seconds);
    add_row("balance per account, a process (books opened, walked, printed)", postings,
                     show_seconds(engine.seconds), std::string(p.name) + " balance " + show_seconds(theirs.seconds),
                     show_ratio(theirs.seconds, engine.seconds), "", ">= 100x", judged(x >= 100));
  }
}

void commands(const Setup& s, const fs::path& books, long postings) {
  if (postings != kLarge) return;
  // The reindex must finish before index_bytes is read on the next line, because the ratio is the
  // old size over the rebuilt one: 88 MB against 80 MB is 1.10 and misses the goal. It also
  // rewrites the indexes in place, which is why main calls commands last for these books.
  const Runs reindex = child_rounds({s.books_tool(), "reindex", books.string()}, s.work.string());
  const double grown = double(demo_index_bytes) / double(index_bytes(books));
  add_row("PLX32-35 as `books demo` left them, against a reindex", postings,
          fixed_text("%.2f times the bytes", grown), "", "", "", "<= 1.05x", judged(grown <= 1.05));
  const Runs check = child_rounds({s.books_tool(), "check", books.string()}, s.work.string());
  const double x = median_ratio(check.seconds, reindex.seconds);
  add_row("`books reindex`, a process", postings, show_seconds(reindex.seconds));
  add_row("`books check`, a process", postings, show_seconds(check.seconds), "", "",
                   show_ratio(check.seconds, reindex.seconds) + " of reindex", "<= 2x reindex", judged(x <= 2));
  for (const auto& [name, runs] : {std::pair{"`books reindex`", reindex}, std::pair{"`books check`", check}}) {
    add_row(std::string("private memory: ") + name, postings, mib_text(runs.memory), "", "", "",
                     "< 32 MiB", judged(double(runs.memory.anon_kib) < 32 * kMiB));
  }
}

void appends(const Setup& s, const fs::path& large) {
  // Not sampled for memory: the postings are made beforehand, in this
  // process; `books demo` makes its postings as it appends them.
  const fs::path dir = s.work / "appended";
  // Appending changes the books, so each round starts again from new, empty ones. Making them is
  // the untimed preparation and does not count in the figure.
  const Rounds empty = rounds_of([&] { return append_postings(dir, kAppends); },
                                 [&] {
                                   fs::remove_all(dir);
                                   if (!run_child({s.books_tool(), "new", dir.string()}, s.work.string()).ok)
                                     fail("books new failed");
                                 });
  // The same number of postings goes onto a copy of the large books, so the ratio shows what the
  // size of the books adds to an append. At 0.50 s into empty books, 0.60 s here is 1.2 times and
  // meets the goal.
  const Rounds onto = rounds_of([&] { return append_postings(dir, kAppends); }, [&] { copy_books(large, dir); });
  const double x = median_ratio(onto, empty);
  add_row(count_text(kAppends) + " appends, 4 indexes, into empty books", kAppends, show_seconds(empty));
  add_row(count_text(kAppends) + " appends, 4 indexes, into 1,000,000-posting books", kLarge + kAppends,
                   show_seconds(onto), "", show_ratio(onto, empty) + " of empty", "", "<= 1.25x empty",
                   judged(x <= 1.25));
  fs::remove_all(dir);
}

void reindex_and_pack(const Setup& s, const fs::path& large) {
  const fs::path marked = s.work / "marked", dir = s.work / "packed";
  copy_books(large, marked);
  if (!mark_tenth_deleted(marked)) fail("cannot mark postings deleted");
  const Rounds reindex = rounds_of([&] { return reindex_postings(marked); });
  // The reindex above can repeat on the same folder, but a pack takes the marked postings out, so
  // a second round would find none. Each round therefore packs a new copy, and `marked` itself is
  // never packed.
  const Rounds pack = rounds_of([&] { return pack_postings(dir); }, [&] { copy_books(marked, dir); });
  // Their memory as processes of their own (this one holds what the other
  // steps left on its heap).
  const ChildRun reindexed = run_child({s.self.string(), "--reindex", marked.string()}, s.work.string());
  // The timed rounds left `dir` already packed; without this copy the process below would be
  // measured on a pack with nothing to remove.
  copy_books(marked, dir);
  const ChildRun packed = run_child({s.self.string(), "--pack", dir.string()}, s.work.string());
  if (!reindexed.ok || !packed.ok) fail("reindex or pack as a process failed");
  add_row("reindex, 10% marked deleted", kLarge, show_seconds(reindex), "", "", "", "< 0.5 s",
                   judged(reindex.median() < 0.5));
  add_row("pack, 10% marked deleted", kLarge, show_seconds(pack), "", "", "", "< 0.5 s",
                   judged(pack.median() < 0.5));
  for (const auto& [name, run] : {std::pair{"reindex, a process", reindexed}, std::pair{"pack, a process", packed}}) {
    add_row(std::string("private memory: ") + name, kLarge, mib_text(run.memory), "", "", "", "< 32 MiB",
            judged(double(run.memory.anon_kib) < 32 * kMiB));
  }
  fs::remove_all(marked);
  fs::remove_all(dir);
}

// The cases hold references into `keys`, so it must outlive the loop.
void browse(const fs::path& large) {
  const BrowseKeys keys = browse_keys(large, kPages);
  const struct {
    const char* what;
    const Rounds& r;
  } cases[] = {{"browse by PLX33: PgDn (10,000 screens a round)", keys.page_down},
               {"browse by PLX33: Find, its Enter", keys.find},
               {"browse by PLX33: Bottom", keys.bottom}};
  for (const auto& c : cases) {
    // Judged on the slowest round and not on the median: 0.2e-3 s is 0.2 ms, and one round above
    // it misses the goal.
    add_row(std::string(c.what) + ", processor time a key", kLarge, show_seconds(c.r), "", "", "",
                     "< 0.2 ms", judged(c.r.high() < 0.2e-3));
  }
}

// The comma separates sizes, so a size is written without thousands commas: 1,000 would be read as
// the two sizes 1 and 0. std::stol throws on an item that does not start with a number.
std::vector<long> parse_sizes(const char* text) {
  std::vector<long> sizes;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) sizes.push_back(std::stol(item));
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  // The single-step modes are tested before the ordinary arguments, because they also have argc ==
  // 3 and would otherwise be taken as WORK_DIR and BUILD_DIR.
  if (argc == 3 && std::strcmp(argv[1], "--append") == 0) {
    if (d4engine_start() < 0) return 1;
    const double seconds = append_postings(argv[2], kAppends);
    if (seconds < 0) return 1;
    std::printf("%.3f s\n", seconds);
    return 0;
  }
  if (argc == 3 && (std::strcmp(argv[1], "--reindex") == 0 || std::strcmp(argv[1], "--pack") == 0)) {
    if (d4engine_start() < 0) return 1;
    const bool pack = std::strcmp(argv[1], "--pack") == 0;
    // The step's time is dropped here. Only success or failure leaves the process, as its exit
    // status, since reindex_and_pack starts it to see its memory.
    return (pack ? pack_postings(argv[2]) : reindex_postings(argv[2])) < 0 ? 1 : 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: suite_bench WORK_DIR BUILD_DIR [--sizes N,N,...] [--no-journal-peers] [--engine]\n");
    return 2;
  }
  Setup s;
  // Made absolute because the child programs run in other folders, where a relative path would
  // point elsewhere.
  s.work = fs::absolute(argv[1]);
  s.build = fs::absolute(argv[2]);
  // The path of the running program as Linux gives it, so that it can start itself again and find
  // suite_sum_accounts however it was called.
  s.self = fs::read_symlink("/proc/self/exe");
  std::vector<long> sizes{10'000, 100'000, kLarge};
  bool engine_only = false;
  for (int i = 3; i < argc; ++i) {
    // When --sizes is the last argument it has no value, so it falls through to the unknown option
    // message.
    if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
      sizes = parse_sizes(argv[++i]);
    } else if (std::strcmp(argv[i], "--no-journal-peers") == 0) {
      s.journal_peers = false;
    } else if (std::strcmp(argv[i], "--engine") == 0) {
      engine_only = true;
    } else {
      std::fprintf(stderr, "suite_bench: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  // Tested before WORK_DIR is emptied, so a mistyped BUILD_DIR costs no files.
  if (!fs::exists(s.books_tool())) fail("no " + s.books_tool() + ": build first");
  std::error_code ec;
  fs::remove_all(s.work, ec);
  fs::create_directories(s.work);
  if (d4engine_start() < 0) fail("the engine did not start");

  const auto start = Clock::now();
  for (const long postings : sizes) {
    std::fprintf(stderr, "suite_bench: %ld postings\n", postings);
    const fs::path books = make_books(s, postings);
    walks_and_finds(books, postings);
    if (engine_only) {
      if (postings == kLarge) {
        appends(s, books);
        reindex_and_pack(s, books);
        for (const StepMemory& m : in_process) {
          add_row("private memory: " + m.step + ", in this process", kLarge, mib_text(m.peak), "", "", "",
                  "< 32 MiB", judged(double(m.peak.anon_kib) < 32 * kMiB));
        }
      }
      fs::remove_all(books);
      continue;
    }
    // Without this the figures of one size would carry over to the next: with --sizes
    // 100000,500000 the reports at 500,000 would be set against hledger's balance at 100,000.
    peers_now = {};
    sums_against_sqlite(s, books, postings);
    journal_peers(s, books, postings);
    reports(s, books, postings);
    if (postings == kLarge) {
      appends(s, books);
      reindex_and_pack(s, books);
      browse(books);
      for (const StepMemory& m : in_process) {
        add_row("private memory: " + m.step + ", in this process", kLarge, mib_text(m.peak), "", "", "", "< 32 MiB",
                judged(double(m.peak.anon_kib) < 32 * kMiB));
      }
      commands(s, books, postings);
    }
    // The books go before the next size is made, so WORK_DIR does not have to hold the books of
    // several sizes at once.
    fs::remove_all(books);
  }
  print_table();
  std::printf("\nEvery figure: the median of %d rounds, the range in brackets; ratios: medians, the range\n"
              "from the rounds' extremes. Engine steps and sqlite3 run in this process on the same postings;\n"
              "programs (books, reports, hledger, ledger-cli) run as processes, timed start to end.\n"
              "Each report's goal is judged against the same report made by a program on sqlite3 (its query,\n"
              "its lines formatted and written to a file); sqlite3's balance per account beside a report is\n"
              "that sum alone, shown for comparison.\n"
              "The sums by the engine and by sqlite3 were checked equal to the penny; the walks against\n"
              "the floor. Private memory: the highest RssAnon seen (sampled every millisecond); pages of\n"
              "mapped book files are the page cache's, shown apart. The whole run took %.0f s.\n",
              kRounds, since(start));
  // A missed goal does not change the exit status: it shows as MISSED in the table, while status 1
  // means that a step or a check failed.
  return 0;
}
