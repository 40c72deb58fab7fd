// Speed of the data engine on ledgers of the demo business, side by side with
// independent readers and writers of the same files (python3-dbf, Perl XBase),
// run as child processes by bench/engine_bench_peers.{py,pl}.
//
// usage: engine_bench WORK_DIR PEERS_DIR [--small] [--no-peers]
//   WORK_DIR   scratch space (several hundred megabytes); emptied first
//   PEERS_DIR  where engine_bench_peers.py and engine_bench_peers.pl live
//   --small    a tenth of the sizes, for a quick look
//   --no-peers the engine alone (for profiling it)
//   --appends  only the indexed appends, five times (for profiling them)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/suite/process_memory.h"
#include "data/book_files.h"
#include "engine/d4.h"
#include "tools/books_demo_ledger.h"
#include "tools/books_posting_writer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The process's peak private (anonymous) memory since the sampler started,
// in MiB: the pages of mapped book files are the page cache's, not counted.
suite::MemorySampler sampler;
double peak_mib() {
  const double mib = double(sampler.stop().anon_kib) / 1024.0;
  sampler.start();
  return mib;
}

// Rounds of the engine's short measurements.
constexpr int kRounds = 5;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "engine_bench: %s\n", why.c_str());
  std::exit(1);
}

// Works in a directory while the object lives.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& dir) : previous_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~InDirectory() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

const char* const kLedgerIndexes[] = {"PLX32", "PLX33", "PLX34", "PLX35"};

void open_ledger(bool with_indexes) {
  if (d4open_table("PLAXON3") < 0) fail("cannot open PLAXON3");
  if (!with_indexes) return;
  for (const char* index : kLedgerIndexes) {
    if (i4attach(index) < 0) fail(std::string("cannot open ") + index);
  }
}

// Appends `count` demo postings to the ledger in `dir` (new books); returns
// the seconds taken by the appends alone. With `prepared` the postings are
// made before the clock starts, as the python3-dbf peer reads its input
// before timing, so that both sides time blank, put the fields, append;
// without it (the large bare ledger, too big to hold) making each posting is
// timed with it.
double append_postings(const fs::path& dir, long count, bool with_indexes, bool prepared) {
  InDirectory here(dir);
  std::string error;
  if (!create_new_books(&error)) fail(error);
  open_ledger(with_indexes);
  posting_fields fields;
  if (!posting_fields_resolve(&fields)) fail("ledger fields missing");
  demo_ledger ledger(count);
  demo_posting posting;
  std::vector<demo_posting> postings;
  if (prepared) {
    postings.reserve(static_cast<size_t>(count));
    while (ledger.next(&posting)) postings.push_back(posting);
  }
  const auto start = Clock::now();
  if (prepared) {
    for (const demo_posting& p : postings) {
      if (posting_append(fields, p) < 0) fail("append failed");
    }
  } else {
    while (ledger.next(&posting)) {
      if (posting_append(fields, posting) < 0) fail("append failed");
    }
  }
  d4close_table();  // the indexes' last blocks and the header are written here
  return seconds_since(start);
}

// The postings as text, one a line, for the python3-dbf peer to append.
void write_postings_text(const fs::path& file, long count) {
  std::ofstream out(file);
  demo_ledger ledger(count);
  demo_posting p;
  char line[256];
  while (ledger.next(&p)) {
    std::snprintf(line, sizeof line, "%s|%d|%s|%d|%s|%d|%.2f|%.2f|%.2f|%.2f|%d|%d\n",
                  p.reference.c_str(), p.account, p.date.c_str(), p.period, p.details.c_str(),
                  p.vat_code, p.net_received, p.vat_received, p.net_paid, p.vat_paid, p.nominal,
                  p.reconciled);
    out << line;
  }
}

struct Walk {
  double seconds = 0;
  long records = 0;
  double balance = 0;
};

// Every posting in account order (PLX33), summing the balance.
Walk walk_in_account_order(const fs::path& dir) {
  InDirectory here(dir);
  open_ledger(true);
  i4make_current(i4find_open("PLX33"));
  const int nr = f4ref("NETRECD"), vr = f4ref("VATRECD"), np = f4ref("NETPAID"),
            vp = f4ref("VATPAID");
  Walk walk;
  const auto start = Clock::now();
  for (int r = d4first_record(); r == r4success && !d4at_end(); r = d4step(1)) {
    walk.balance += f4as_double(nr) + f4as_double(vr) - f4as_double(np) - f4as_double(vp);
    ++walk.records;
  }
  walk.seconds = seconds_since(start);
  d4close_table();
  return walk;
}

double reindex_ledger(const fs::path& dir) {
  InDirectory here(dir);
  open_ledger(true);
  const auto start = Clock::now();
  if (i4rebuild(-1) < 0) fail("reindex failed");
  d4close_table();
  return seconds_since(start);
}

struct Finds {
  double seconds = 0;
  long exact = 0;
};

Finds find_accounts(const fs::path& dir, int count) {
  InDirectory here(dir);
  open_ledger(true);
  i4make_current(i4find_open("PLX33"));
  uint64_t state = 12345;
  Finds finds;
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const int account = 1 + static_cast<int>((state >> 33) % 999);
    if (d4find_number(account) == r4success) ++finds.exact;
  }
  finds.seconds = seconds_since(start);
  d4close_table();
  return finds;
}

// Runs a peer script; its output is "name value" lines.
std::map<std::string, double> run_peer(const std::vector<std::string>& argv) {
  std::map<std::string, double> values;
  const fs::path out_file = fs::temp_directory_path() / ("engine_bench_peer_" + std::to_string(getpid()));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> copies = argv;
  std::vector<char*> args;
  for (std::string& a : copies) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return values;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(out_file);
  std::string name;
  double value = 0;
  while (in >> name >> value) values[name] = value;
  fs::remove(out_file);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) values.clear();
  return values;
}

std::string rate(double count, double seconds) {
  char text[32];
  if (seconds <= 0) return "-";
  std::snprintf(text, sizeof text, "%.0f/s", count / seconds);
  return text;
}

void row(const char* what, const std::string& engine, const std::string& peer,
         const std::string& ratio, const std::string& goal, bool met) {
  std::printf("%-40s %-22s %-24s %-9s %-11s %s\n", what, engine.c_str(), peer.c_str(),
              ratio.c_str(), goal.c_str(), goal.empty() ? "" : met ? "met" : "MISSED");
}

std::string fixed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: engine_bench WORK_DIR PEERS_DIR [--small]\n");
    return 2;
  }
  const fs::path work = fs::absolute(argv[1]);
  const fs::path peers = fs::absolute(argv[2]);
  bool small = false, with_peers = true, appends_only = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0) {
      small = true;
    } else if (std::strcmp(argv[i], "--no-peers") == 0) {
      with_peers = false;
    } else if (std::strcmp(argv[i], "--appends") == 0) {
      appends_only = true;
    } else {
      std::fprintf(stderr, "engine_bench: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  const long appends = small ? 10'000 : 100'000;
  const long ledger = small ? 100'000 : 1'000'000;
  const int finds = 10'000;

  std::error_code ec;
  fs::remove_all(work, ec);
  const fs::path appended = work / "appended", large = work / "large", peer = work / "python";
  for (const fs::path& dir : {appended, large, peer}) fs::create_directories(dir);
  if (d4engine_start() < 0) fail("the engine did not start");

  if (appends_only) {
    for (int round = 0; round < 5; ++round) {
      fs::remove_all(appended);
      fs::create_directories(appended);
      const double seconds = append_postings(appended, appends, true, true);
      std::printf("append %ld, 4 indexes: %.3f s %s\n", appends, seconds, rate(appends, seconds).c_str());
    }
    d4close_every();
    return 0;
  }

  // Appends with the four ledger indexes kept by the append path, and the
  // walk of what they made: a few rounds each (fresh books for every round
  // of appends), the median taken, as one round lasts a fraction of a second
  // where a peer's lasts seconds and a busy machine's bursts fall unevenly.
  // Peak memory after each step says which one needed it.
  std::vector<std::pair<const char*, double>> peaks;
  std::vector<double> append_rounds, walk_rounds;
  for (int round = 0; round < kRounds; ++round) {
    fs::remove_all(appended);
    fs::create_directories(appended);
    append_rounds.push_back(append_postings(appended, appends, true, true));
  }
  const double append_seconds = median(append_rounds);
  Walk small_walk;
  for (int round = 0; round < kRounds; ++round) {
    small_walk = walk_in_account_order(appended);
    walk_rounds.push_back(small_walk.seconds);
  }
  small_walk.seconds = median(walk_rounds);

  // The large ledger: appended bare, then the four indexes rebuilt (reindex).
  // Memory is sampled from here on (the sampler would slow the short rounds).
  sampler.start();
  const double bare_seconds = append_postings(large, ledger, false, false);
  peaks.emplace_back("bare appends", peak_mib());
  const double reindex_seconds = reindex_ledger(large);
  peaks.emplace_back("reindex", peak_mib());
  const Walk walk = walk_in_account_order(large);
  peaks.emplace_back("walk", peak_mib());
  const Finds found = find_accounts(large, finds);
  d4close_every();
  double peak = peak_mib();
  for (const auto& step : peaks) peak = std::max(peak, step.second);

  // The peers, on the same postings and the same files.
  std::map<std::string, double> python, perl;
  if (with_peers) {
    write_postings_text(peer / "postings.txt", appends);
    python = run_peer({"/usr/bin/python3", (peers / "engine_bench_peers.py").string(),
                                (peer / "postings.txt").string(), peer.string()});
    perl = run_peer({"/usr/bin/perl", (peers / "engine_bench_peers.pl").string(),
                     appended.string()});
  }

  std::printf("%-40s %-22s %-24s %-9s %-11s\n", "", "engine", "peer", "ratio", "goal");
  const double engine_append_rate = appends / append_seconds;
  if (python.count("append_seconds")) {
    const double peer_rate = appends / python.at("append_seconds");
    const double ratio = engine_append_rate / peer_rate;
    row(("append " + std::to_string(appends) + ", 4 indexes").c_str(),
        fixed("%.3f s ", append_seconds) + rate(appends, append_seconds),
        "python3-dbf " + rate(appends, python.at("append_seconds")), fixed("%.0fx", ratio),
        ">= 50x", ratio >= 50);
    row("read back", "", "python3-dbf " + rate(appends, python.at("read_seconds")), "", "", true);
  } else {
    row(("append " + std::to_string(appends) + ", 4 indexes").c_str(),
        fixed("%.3f s ", append_seconds) + rate(appends, append_seconds),
        with_peers ? "python3-dbf absent" : "(peers not run)",
        "", "", true);
  }
  if (perl.count("walk_seconds")) {
    const double ratio =
        (small_walk.records / small_walk.seconds) / (appends / perl.at("walk_seconds"));
    row(("walk " + std::to_string(appends) + " by PLX33").c_str(),
        fixed("%.3f s ", small_walk.seconds) + rate(small_walk.records, small_walk.seconds),
        "XBase::Index " + rate(appends, perl.at("walk_seconds")), fixed("%.0fx", ratio), ">= 50x",
        ratio >= 50);
    row("read table in record order", "", "XBase " + rate(appends, perl.at("read_seconds")), "",
        "", true);
  } else {
    row(("walk " + std::to_string(appends) + " by PLX33").c_str(),
        fixed("%.3f s ", small_walk.seconds) + rate(small_walk.records, small_walk.seconds),
        with_peers ? "Perl XBase absent" : "(peers not run)", "", "", true);
  }
  row(("append " + std::to_string(ledger) + ", no index").c_str(),
      fixed("%.3f s ", bare_seconds) + rate(ledger, bare_seconds), "", "", "", true);
  row(("walk " + std::to_string(ledger) + " by PLX33").c_str(),
      fixed("%.3f s ", walk.seconds) + rate(walk.records, walk.seconds), "", "", "", true);
  row((std::to_string(finds) + " d4find_number").c_str(),
      fixed("%.3f s ", found.seconds) + rate(finds, found.seconds), "", "", "", true);
  row(("reindex 4 indexes, " + std::to_string(ledger)).c_str(), fixed("%.3f s", reindex_seconds),
      "", "", small ? "" : "< 2 s", reindex_seconds < 2);
  row("peak private memory (RssAnon)", fixed("%.1f MiB", peak), "", "", "< 100 MiB", peak < 100);

  std::printf("\nappends timed: the engine blank, 12 field puts, d4add_record per posting (postings made\n"
              "beforehand; for the 1,000,000 bare ones, made in the loop), then closing the table;\n"
              "python3-dbf: creating the table, append per posting (rows parsed beforehand), closing it\n");
  std::printf("engine's %ld appends and walk: the median of %d rounds (appends %.3f-%.3f s, walk %.3f-%.3f s);\n"
              "the peers run once, for seconds each\n",
              appends, kRounds, *std::min_element(append_rounds.begin(), append_rounds.end()),
              *std::max_element(append_rounds.begin(), append_rounds.end()),
              *std::min_element(walk_rounds.begin(), walk_rounds.end()),
              *std::max_element(walk_rounds.begin(), walk_rounds.end()));

  // The figures agree across programs: a wrong walk would be fast for nothing.
  std::printf("\nbalance by the engine's walks: %.2f (%ld postings), %.2f (%ld postings)\n",
              small_walk.balance, small_walk.records, walk.balance, walk.records);
  if (perl.count("walk_balance")) std::printf("balance by Perl's walk: %.2f\n", perl.at("walk_balance"));
  if (python.count("read_balance")) std::printf("balance by python3-dbf: %.2f\n", python.at("read_balance"));
  std::printf("finds with an exact account: %ld of %d\n", found.exact, finds);
  std::printf("peak memory after:");
  for (const auto& [step, mib] : peaks) std::printf(" %s %.1f MiB;", step, mib);
  std::printf("\n");
  if (small_walk.records != appends || walk.records != ledger) fail("a walk missed postings");
  return 0;
}
