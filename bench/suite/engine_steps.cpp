/*
 * Each function enters the books' folder, opens the ledger table with the indexes its step needs,
 * does the step and closes the table. Opening and preparation stay outside the clock. The steps
 * that write, which are append, reindex and pack, stop the clock after the close, while walks and
 * finds stop it before. Failure shows as -1, as false or, for a walk that cannot open its files,
 * as a Walked left at zero.
 */
#include "bench/suite/engine_steps.h"

#include <unistd.h>

#include <chrono>
#include <vector>

#include "bench/suite/in_folder.h"
#include "engine/d4.h"
#include "tools/books_demo_ledger.h"
#include "tools/books_posting_writer.h"

namespace suite {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

const char* const kIndexes[] = {"PLX32", "PLX33", "PLX34", "PLX35"};

// Attaches all four indexes, so that a step that changes records or rebuilds has every one of them
// open; gives up at the first that fails.
bool open_ledger() {
  if (d4open_table("PLAXON3") < 0) return false;
  for (const char* index : kIndexes)
    if (i4attach(index) < 0) return false;
  return true;
}

bool keep_live() { return !d4is_deleted(); }

}  // namespace

double append_postings(const fs::path& dir, long count) {
  InFolder here(dir);
  std::vector<demo_posting> postings;
  postings.reserve(size_t(count));
  // The seed differs from kDemoSeed but is the same on every call, so rounds with the same count
  // start from the same generator state.
  demo_ledger ledger(count, kDemoSeed + 1);
  demo_posting p;
  while (ledger.next(&p)) postings.push_back(p);
  if (!open_ledger()) return -1;
  posting_fields fields;
  if (!posting_fields_resolve(&fields)) return -1;
  const auto start = Clock::now();
  for (const demo_posting& posting : postings)
    if (posting_append(fields, posting) < 0) return -1;
  if (d4close_table() < 0) return -1;
  return since(start);
}

Walked walk_postings(const fs::path& dir, const char* index) {
  InFolder here(dir);
  Walked w;
  if (d4open_table("PLAXON3") < 0) return w;
  if (index && i4attach(index) < 0) return w;
  // Field names are looked up once, before the clock starts, so the loop pays only for stepping
  // and reading.
  const int nr = f4ref("NETRECD"), vr = f4ref("VATRECD"), np = f4ref("NETPAID"), vp = f4ref("VATPAID");
  const auto start = Clock::now();
  // Any result other than success ends the walk as the end of the table does, so an error shows
  // only as a smaller record count.
  for (int r = d4first_record(); r == r4success && !d4at_end(); r = d4step(1)) {
    w.balance += f4as_double(nr) + f4as_double(vr) - f4as_double(np) - f4as_double(vp);
    ++w.records;
  }
  w.seconds = since(start);
  d4close_table();
  return w;
}

double find_accounts(const fs::path& dir, int count) {
  InFolder here(dir);
  if (d4open_table("PLAXON3") < 0 || i4attach("PLX33") < 0) return -1;
  uint64_t state = 12345;
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    // The product wraps modulo 2^64, as unsigned arithmetic allows. The fixed start gives the same
    // accounts on every call, and the shift takes the better mixed high bits before the remainder
    // brings them to 1 to 999.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    d4find_number(1 + double((state >> 33) % 999));
  }
  const double seconds = since(start);
  d4close_table();
  return seconds;
}

bool mark_tenth_deleted(const fs::path& dir) {
  InFolder here(dir);
  if (!open_ledger()) return false;
  const long count = d4record_count();
  bool ok = true;
  // Record numbers start at 1, so a table of 95 records gets 9 marks, at 10 to 90. The first
  // failure stops the loop.
  for (long n = 10; n <= count && ok; n += 10) {
    ok = d4goto_record(n) == r4success && d4set_deleted(true) == r4success && d4write_record() == r4success;
  }
  // The close stands on the left of the && so that it runs even when a mark has failed.
  return d4close_table() >= 0 && ok;
}

double reindex_postings(const fs::path& dir) {
  InFolder here(dir);
  if (!open_ledger()) return -1;
  const auto start = Clock::now();
  if (i4rebuild(-1) < 0) return -1;
  if (d4close_table() < 0) return -1;
  return since(start);
}

double pack_postings(const fs::path& dir) {
  InFolder here(dir);
  // As the ledger's "Pack": the table open unlocked, the filter keeping the
  // live records, the copy out and back.
  if (d4open_table_unlocked("PLAXON3") < 0) return -1;
  for (const char* index : kIndexes)
    if (i4attach(index) < 0) return -1;
  const auto start = Clock::now();
  d4first_record();
  // Cleared first, so that keep_live alone decides which records are copied.
  d4drop_filters();
  d4add_filter(keep_live);
  if (d4squeeze_copy() < 0) return -1;
  if (d4close_table() < 0) return -1;
  return since(start);
}

void copy_books(const fs::path& from, const fs::path& to) {
  // Whatever the target held is lost, so no file of an earlier copy lingers; it must not be the
  // source folder or contain it.
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), to / entry.path().filename());
  }
  // The copies on the disk before anything is timed, so that their writing
  // does not fall into the next measurement.
  ::sync();
}

}  // namespace suite
