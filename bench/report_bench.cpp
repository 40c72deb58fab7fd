// Report benchmark: each report of ledger's reports menu, and with
// --extrarep each of extrarep's, run by the real binary over demo books, DOS
// style (keys from a file, standard output redirected to a file), with
// report type 2 so that nothing stops. Prints one row per report and book
// size: the median wall time of the rounds and their range, the bytes of the
// report, and the program's memory: the peak of its private anonymous pages
// (what it allocates itself) apart from the peak of file pages it has
// mapped (the book files' page cache, shared and given back by the system
// when it needs the room).
//
//   report_bench LEDGER BOOKS WORK_DIR [--postings N[,N...]] [--rounds R]
//                [--extrarep EXTRAREP]
//
// The reports are the suite's (bench/suite/report_runs.cpp), with its settings.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/suite/report_runs.h"
#include "engine/d4.h"

namespace {

struct Run {
  double seconds = 0;
  long anon_kib = 0;  // peak RssAnon
  long file_kib = 0;  // peak RssFile
  long long bytes = 0;
  int status = -1;
};

// The kernel keeps no peak of the anonymous pages alone, so the child's
// /proc status is read every millisecond while it runs; a sample is taken
// only once the child has become the program (before its exec it is a copy
// of this benchmark).
struct MemorySample {
  bool is_program = false;
  long anon_kib = 0, file_kib = 0;
};

MemorySample sample_memory(pid_t pid, const std::string& program_name) {
  MemorySample m;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    std::istringstream fields(line);
    std::string key, value;
    fields >> key >> value;
    if (key == "Name:") m.is_program = program_name.compare(0, 15, value) == 0;
    if (key == "RssAnon:") m.anon_kib = std::atol(value.c_str());
    if (key == "RssFile:") m.file_kib = std::atol(value.c_str());
  }
  return m;
}

// Runs `program` in `dir` with standard input from `keys`, standard output
// into `out`, standard error discarded, away from any controlling terminal
// (so that no screen is drawn anywhere).
Run run_detached(const std::string& program, const std::string& dir, const std::string& keys,
                 const std::string& out) {
  Run r;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    setsid();
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int in = open(keys.c_str(), O_RDONLY);
    const int to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    if (in < 0 || to < 0 || null < 0) _exit(126);
    dup2(in, 0);
    dup2(to, 1);
    dup2(null, 2);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string name = program.substr(program.find_last_of('/') + 1);
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0) {
    const MemorySample m = sample_memory(pid, name);
    if (m.is_program) {
      r.anon_kib = std::max(r.anon_kib, m.anon_kib);
      r.file_kib = std::max(r.file_kib, m.file_kib);
    }
    usleep(1000);
  }
  if (done == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  struct stat st {};
  if (stat(out.c_str(), &st) == 0) r.bytes = st.st_size;
  return r;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
  return static_cast<bool>(f);
}

std::vector<long> parse_sizes(const std::string& list) {
  std::vector<long> sizes;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) sizes.push_back(std::atol(item.c_str()));
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s LEDGER BOOKS WORK_DIR [--postings N[,N...]] [--rounds R]\n",
                 argv[0]);
    return 2;
  }
  // The programs run in the books' folder: their paths made absolute first.
  const auto absolute = [](const char* path) { return std::filesystem::absolute(path).string(); };
  const std::string ledger = absolute(argv[1]), books = absolute(argv[2]), work = absolute(argv[3]);
  std::string extrarep;
  std::vector<long> sizes{1000000};
  int rounds = 3;
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--postings") sizes = parse_sizes(argv[i + 1]);
    if (option == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--extrarep") extrarep = absolute(argv[i + 1]);
  }

  if (d4engine_start() < 0) return 1;
  std::printf("%-42s %9s %9s %15s %10s %9s %9s\n", "report", "postings", "median s",
              "range s", "bytes", "anon KiB", "file KiB");
  int failures = 0;
  for (long postings : sizes) {
    const std::string dir = work + "/books-" + std::to_string(postings);
    const std::string make = "rm -rf '" + dir + "' && '" + books + "' demo '" + dir +
                             "' --postings " + std::to_string(postings) + " >/dev/null";
    if (std::system(make.c_str()) != 0 || !suite::set_report_to_file(dir)) {
      std::fprintf(stderr, "cannot make demo books of %ld postings in %s\n", postings,
                   dir.c_str());
      return 1;
    }
    for (const suite::ReportRun& row : suite::report_runs()) {
      const bool of_extrarep = std::string(row.program) == "extrarep";
      if (of_extrarep && extrarep.empty()) continue;
      const std::string keys = work + "/keys.in";
      write_file(keys, suite::report_keys(row));
      std::vector<Run> runs;
      for (int i = 0; i < rounds; ++i)
        runs.push_back(
            run_detached(of_extrarep ? extrarep : ledger, dir, keys, work + "/report.txt"));
      std::sort(runs.begin(), runs.end(),
                [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
      const Run& median = runs[runs.size() / 2];
      long anon = 0, file = 0;
      for (const Run& r : runs) {
        anon = std::max(anon, r.anon_kib);
        file = std::max(file, r.file_kib);
        if (r.status != 0) ++failures;
      }
      std::printf("%-42s %9ld %9.3f %7.3f-%-7.3f %10lld %9ld %9ld%s\n", row.name, postings,
                  median.seconds, runs.front().seconds, runs.back().seconds, median.bytes, anon,
                  file, median.status == 0 ? "" : "  (failed)");
      std::fflush(stdout);
    }
  }
  return failures == 0 ? 0 : 1;
}
