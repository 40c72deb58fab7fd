// Speed of the books tool's journal and PDF commands, run in-process as the
// command line runs them.
//
// usage: books_extras_bench WORK_DIR [--small]
//   WORK_DIR  scratch space (about 400 MB); emptied first
//   --small   a tenth of the sizes, for a quick look
//
// Goals: the journal of 1,000,000 postings written in under 2 s; the PDF of
// a spool of 1,000 pages in under 2 s. Each is the median of three runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/d4.h"
#include "tools/books_demo.h"
#include "tools/books_run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kRuns = 3;
constexpr double kGoalSeconds = 2.0;

double median_seconds(const std::vector<std::string>& words) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    std::ostringstream out, err;
    const auto start = Clock::now();
    const int status = books_run(words, out, err);
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    if (status != 0) {
      std::fprintf(stderr, "books %s failed: %s", words[0].c_str(), err.str().c_str());
      return -1;
    }
  }
  std::sort(times.begin(), times.end());
  return times[kRuns / 2];
}

// A spool of `pages` printed pages: reports of 80 and of 121 columns in
// turn, ten pages each, 56 lines to a page, each report closed by a form feed.
std::string spool_of(int pages) {
  std::string spool;
  for (int page = 0; page < pages; ++page) {
    const bool wide = page / 10 % 2 == 1;
    if (page % 10 == 0) spool += "\r\n Date & Time 25/12/26 10:00:00\r\n Fenwick Joinery\r\n";
    for (int line = 0; line < 56; ++line) {
      char text[200];
      std::snprintf(text, sizeof text,
                    " SI%04d 01 APR 26 105   1 Garden gate      1 %10.2f %10.2f %10.2f", line,
                    line * 12.5, line * 2.19, line * 14.69);
      spool += text;
      if (wide) spool += "     \xb3 17.50     2.19   \xc9\xcd\xbb  \x9c" "12.00       99999.99";
      spool += "\r\n";
    }
    spool += "\x0c";
  }
  return spool;
}

void row(const char* what, double seconds) {
  std::printf("| %-40s | %8.3f s | under %.0f s: %s |\n", what, seconds, kGoalSeconds,
              seconds >= 0 && seconds < kGoalSeconds ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: books_extras_bench WORK_DIR [--small]\n");
    return 2;
  }
  const bool small = argc > 2 && std::strcmp(argv[2], "--small") == 0;
  const fs::path work = fs::absolute(argv[1]);
  fs::remove_all(work);
  fs::create_directories(work);
  const long postings = small ? 100'000 : 1'000'000;
  const int pages = small ? 100 : 1'000;

  const fs::path books = work / "books";
  {
    std::ostringstream out, err;
    if (books_run({"demo", books.string(), "--postings", std::to_string(postings)}, out, err) != 0) {
      std::fprintf(stderr, "demo books: %s", err.str().c_str());
      return 1;
    }
  }
  std::ofstream(work / "PRINTER.PRN", std::ios::binary) << spool_of(pages);

  std::printf("| measure | median of %d | goal |\n|---|---|---|\n", kRuns);
  const double journal =
      median_seconds({"journal", books.string(), "-o", (work / "books.journal").string()});
  row(("journal of " + std::to_string(postings) + " postings").c_str(), journal);
  const double pdf = median_seconds(
      {"pdf", (work / "PRINTER.PRN").string(), "-o", (work / "PRINTER.pdf").string()});
  row(("PDF of a spool of " + std::to_string(pages) + " pages").c_str(), pdf);
  std::printf("journal %.0f MB, PDF %.1f MB\n", fs::file_size(work / "books.journal") / 1e6,
              fs::file_size(work / "PRINTER.pdf") / 1e6);
  fs::remove_all(work);
  return journal >= 0 && pdf >= 0 && journal < kGoalSeconds && pdf < kGoalSeconds ? 0 : 1;
}
