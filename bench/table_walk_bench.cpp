// The record-order walk against its floor, and a pack split into its parts,
// each in rounds taken in turn within the same minutes: a quicker look at
// these figures than the whole suite.
//
//   table_walk_bench walk BOOKS [ROUNDS]
//   table_walk_bench pack BOOKS WORK [ROUNDS]
//
// walk: the floor (the four amounts from a copy in memory) and the engine's
// walks in record order and by PLX33, on the books in BOOKS. pack: BOOKS copied to WORK
// with every tenth posting marked deleted, then in each round the table
// packed alone (no index open: the compaction), the four indexes rebuilt
// alone, and the whole pack as the ledger runs it.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/suite/engine_steps.h"
#include "bench/suite/floor.h"
#include "bench/suite/in_folder.h"
#include "bench/suite/rounds.h"
#include "engine/d4.h"

namespace {

namespace fs = std::filesystem;
using namespace suite;

bool keep_live() { return !d4is_deleted(); }

// The table alone packed as the ledger packs it, no index open.
double compact_postings(const fs::path& dir) {
  InFolder here(dir);
  if (d4open_table_unlocked("PLAXON3") < 0) return -1;
  const auto start = std::chrono::steady_clock::now();
  d4first_record();
  d4drop_filters();
  d4add_filter(keep_live);
  if (d4squeeze_copy() < 0 || d4close_table() < 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void show(const char* what, const Rounds& r) { std::printf("%-34s %s\n", what, show_seconds(r).c_str()); }

int walk(const fs::path& books, int rounds) {
  FloorTable floor;
  if (!load_floor(books.string(), "PLX33", &floor)) return 1;
  Rounds floor_file, in_order, by_index;
  double floor_balance = 0, walk_balance = 0, index_balance = 0;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    floor_balance = floor_in_file_order(floor);
    floor_file.values.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const Walked w = walk_postings(books, nullptr);
    walk_balance = w.balance;
    in_order.values.push_back(w.seconds);
    const Walked by = walk_postings(books, "PLX33");
    index_balance = by.balance;
    by_index.values.push_back(by.seconds);
  }
  if (std::abs(walk_balance - floor_balance) > 0.005 * double(floor.count) ||
      std::abs(index_balance - floor_balance) > 0.005 * double(floor.count)) {
    std::fprintf(stderr, "the walk and the floor disagree: %.2f %.2f\n", walk_balance, floor_balance);
    return 1;
  }
  show("floor, file order", floor_file);
  show("walk in record order", in_order);
  show("walk by PLX33", by_index);
  std::printf("%-34s %s\n", "walk / floor", show_ratio(in_order, floor_file).c_str());
  return 0;
}

int pack(const fs::path& books, const fs::path& work, int rounds) {
  const fs::path marked = work / "marked", dir = work / "packed";
  copy_books(books, marked);
  if (!mark_tenth_deleted(marked)) return 1;
  Rounds compact, reindex, whole;
  for (int i = 0; i < rounds; ++i) {
    copy_books(marked, dir);
    compact.values.push_back(compact_postings(dir));
    reindex.values.push_back(reindex_postings(dir));
    copy_books(marked, dir);
    whole.values.push_back(pack_postings(dir));
  }
  for (const Rounds* r : {&compact, &reindex, &whole})
    for (double v : r->values)
      if (v < 0) return 1;
  show("compaction alone (no index open)", compact);
  show("reindex alone, after it", reindex);
  show("pack, the whole", whole);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (d4engine_start() < 0) return 1;
  if (argc >= 3 && std::strcmp(argv[1], "walk") == 0)
    return walk(fs::absolute(argv[2]), argc > 3 ? std::atoi(argv[3]) : kRounds);
  if (argc >= 4 && std::strcmp(argv[1], "pack") == 0)
    return pack(fs::absolute(argv[2]), fs::absolute(argv[3]), argc > 4 ? std::atoi(argv[4]) : kRounds);
  std::fprintf(stderr, "usage: table_walk_bench walk BOOKS [ROUNDS] | pack BOOKS WORK [ROUNDS]\n");
  return 2;
}
