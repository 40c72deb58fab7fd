// extrarep's reports over a large ledger: the profit and loss account and
// each aged analysis, run as the real program from a key file with the
// options record's REPTYPE at 2, so that the report goes to standard output
// (a file) without stops. Prints the wall time of each (the median of five
// runs, less the program's start and quit alone) and the peak resident
// memory of the process. The goals: under 0.5 s each over 1,000,000
// postings, in under 64 MiB.
//
// usage: extrarep_bench BUILD_DIR WORK_DIR [POSTINGS]
//   BUILD_DIR  the build tree: its tools/books and extrarep/extrarep
//   WORK_DIR   scratch space for the demo books (emptied first)
//   POSTINGS   the demo ledger's size, 1000000 unless given
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/d4.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "extrarep_bench: %s\n", why.c_str());
  std::exit(1);
}

struct Run {
  double seconds = 0;
  long peak_kib = 0;
};

// Runs `program` in `dir` with `keys` on its standard input and its standard
// output into a file there.
Run run_with_keys(const std::string& program, const fs::path& dir, const std::string& keys) {
  const fs::path key_file = dir / "keys.in";
  std::ofstream(key_file, std::ios::binary) << keys;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    const int in = open("keys.in", O_RDONLY);
    const int out = open("report.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || null < 0) _exit(121);
    dup2(in, 0);
    dup2(out, 1);
    dup2(null, 2);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(122);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    fail("extrarep did not end with status 0 on keys " + keys);
  Run r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peak_kib = usage.ru_maxrss;
  return r;
}

Run median_of_five(const std::string& program, const fs::path& dir, const std::string& keys) {
  std::vector<Run> runs;
  for (int i = 0; i < 5; ++i) runs.push_back(run_with_keys(program, dir, keys));
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  Run m = runs[2];
  for (const Run& r : runs) m.peak_kib = std::max(m.peak_kib, r.peak_kib);
  return m;
}

void set_report_type_2(const fs::path& dir) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  d4engine_start();
  if (d4open_table("OPTION2") < 0 || i4attach("OPT2") < 0 || d4find_number(1.0) != 0)
    fail("no options record in " + dir.string());
  if (f4put_int(f4ref("REPTYPE"), 2) != 0 || d4write_record() != 0) fail("REPTYPE not written");
  d4close_every();
  fs::current_path(previous);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: extrarep_bench BUILD_DIR WORK_DIR [POSTINGS]\n");
    return 2;
  }
  const fs::path build = fs::absolute(argv[1]);
  const fs::path work = fs::absolute(argv[2]);
  const long postings = argc == 4 ? std::atol(argv[3]) : 1'000'000;
  const std::string books = (build / "tools/books").string();
  const std::string extrarep = (build / "extrarep/extrarep").string();

  std::error_code ec;
  fs::remove_all(work / "books", ec);
  fs::create_directories(work);
  const std::string make = books + " demo '" + (work / "books").string() + "' --postings " +
                           std::to_string(postings) + " > /dev/null";
  if (std::system(make.c_str()) != 0) fail("books demo failed");
  set_report_type_2(work / "books");

  struct Report {
    const char* name;
    const char* keys;  // the item, Enter, the settings screen left with X
  };
  const Report reports[] = {
      {"aged nominal balances", "1\rX"},
      {"aged account balances", "2\rX"},
      {"aged VAT summary", "3\rX"},
      {"profit and loss account", "6\rX"},
  };
  const Run alone = median_of_five(extrarep, work / "books", "Q\r");
  std::printf("extrarep over %ld postings, REPTYPE 2 into a file (median of 5 runs)\n\n",
              postings);
  std::printf("| report | seconds | peak memory (MiB) |\n|---|---|---|\n");
  std::printf("| start and quit alone | %.3f | %.1f |\n", alone.seconds, alone.peak_kib / 1024.0);
  for (const Report& r : reports) {
    const Run run = median_of_five(extrarep, work / "books", std::string(r.keys) + "Q\r");
    std::printf("| %s | %.3f | %.1f |\n", r.name, run.seconds - alone.seconds,
                run.peak_kib / 1024.0);
  }
  return 0;
}
