// The records of a walk through an index, in the walk's order, for the long
// listings: the walk's record numbers are taken a batch at a time from the
// index alone; a few threads read the batch's records and prepare what is
// pure per-record work (the amounts and their columns), then this thread
// visits each record in order, with what was prepared for it. At most one
// batch of numbers and of prepared records is held.
// REQUIRES: book_handles filled.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "reports/vat_order_records.h"

// `visit(TakenRecord, prepared)` for each record of `walk` until it returns
// false; `prepare(record)` must touch nothing shared. Returns the record the
// visit stopped at, or 0 when the walk ran to its end (or failed, reported).
template <class Prepared, class Prepare, class Visit>
uint32_t each_indexed_record(i4number_walk walk, Prepare prepare, Visit visit) {
  constexpr size_t kBatch = 1 << 15;
  const int table = book_handles.ledger_table;
  std::vector<uint32_t> numbers(kBatch);
  std::vector<Prepared> prepared;
  // The batch's records, copied by the threads in the walk's order, so that
  // this thread reads them one after another instead of all over the file.
  std::vector<unsigned char> records;
  size_t length = 0;
  for (;;) {
    numbers.resize(kBatch);
    const long got = i4walk_numbers(&walk, numbers);
    if (got <= 0) return 0;
    numbers.resize(size_t(got));
    prepared.resize(numbers.size());
    if (length == 0 && d4scan_numbers(table, std::span(numbers).first(1), 1,
                                      [&](int, size_t, const d4scan_block& block) {
                                        length = block.length;
                                      }) < 0)
      return 0;
    records.resize(numbers.size() * length);
    if (d4scan_numbers(table, numbers, d4scan_parts(got * 4),
                       [&](int, size_t i, const d4scan_block& block) {
                         std::memcpy(records.data() + i * length, block.bytes, length);
                         prepared[i] = prepare(block.bytes);
                       }) < 0)
      return 0;
    for (size_t i = 0; i < numbers.size(); ++i)
      if (!visit(TakenRecord{records.data() + i * length, length}, prepared[i])) return numbers[i];
  }
}

// Leaves the ledger as the walk through `index` leaves it: standing on the
// record it stopped at, else past the end.
inline void stand_where_walk_ended(int index, uint32_t stopped) {
  d4pick_table(book_handles.ledger_table);
  i4make_current(index);
  if (stopped != 0)
    d4goto_record(long(stopped));
  else if (d4last_record() == 0)
    d4step(1);
}
