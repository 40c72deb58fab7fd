// The ledger records a report takes, in the order of a walk through PLX35
// (by VAT code), found by one pass through the ledger in file order instead
// of the walk itself: the walk reads every record, jumping about the file,
// where the pass reads the file from start to end, a few threads at once,
// and the report then reads only the records it takes.
//
// PLX35's order is that of the VAT code's value as f4as_double reads it,
// equal values in record order. The records of a key are held as a set of
// record numbers, a bit for each number from the first to the last taken,
// so that a report holds little more than a bit for each record.
// REQUIRES: book_handles filled.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "engine/table_scan.h"
#include "reports/ledger_scan.h"

// Records by number from `first`: bit j of word j / 64 for record first + j.
// `first` is one more than a multiple of 64, so that the runs of one key
// found by the parts of a pass join word by word.
struct RecordRun {
  long first = 0;
  std::vector<uint64_t> bits;

  void add(long number) {
    if (bits.empty()) first = number - (number - 1) % 64;
    const size_t at = size_t(number - first);
    if (at / 64 >= bits.size()) bits.resize(at / 64 + 1);
    bits[at / 64] |= uint64_t(1) << (at % 64);
  }
};

// The records taken of one value of VAT_CODE.
struct VatKeyRecords {
  double key = 0;
  long code = 0;  // the value as f4as_int reads it
  RecordRun records;
};

// A set of records taken, in PLX35's order: ascending keys.
using VatOrder = std::vector<VatKeyRecords>;

namespace vat_order_detail {

// The usual codes, 0 to 9 (a code is one digit), held by number.
constexpr long kUsualCodes = 10;

// One part of the pass: keys that are usual codes by number, any others by
// value.
template <size_t N>
struct Part {
  std::array<std::array<RecordRun, kUsualCodes>, N> usual;
  std::array<std::map<double, VatKeyRecords>, N> other;
};

// A part's run of a key joined to those of the parts before it (which
// hold lower numbers).
inline void hand_on(RecordRun* run, VatKeyRecords* into) {
  RecordRun& to = into->records;
  if (run->bits.empty()) return;
  if (to.bits.empty()) {
    to = std::move(*run);
    return;
  }
  const size_t at = size_t(run->first - to.first) / 64;
  if (to.bits.size() < at + run->bits.size()) to.bits.resize(at + run->bits.size());
  for (size_t w = 0; w < run->bits.size(); ++w) to.bits[at + w] |= run->bits[w];
  *run = {};
}

// `take(j)` for each bit j set in `bits` from j = from to j < to, ascending.
template <class Take>
void each_bit(const std::vector<uint64_t>& bits, size_t from, size_t to, Take take) {
  for (size_t w = from / 64; w < bits.size() && w * 64 < to; ++w) {
    uint64_t word = bits[w];
    if (w == from / 64) word &= ~uint64_t(0) << (from % 64);
    if ((w + 1) * 64 > to) word &= (uint64_t(1) << (to % 64)) - 1;
    for (; word != 0; word &= word - 1) take(w * 64 + size_t(std::countr_zero(word)));
  }
}

}  // namespace vat_order_detail

// Up to N sets of records in one pass: `pick(record)` returns for each
// record the sets that take it, set i as bit i.
template <size_t N, class Pick>
std::array<VatOrder, N> records_in_vat_order(const d4scan_field& vat_code, Pick pick) {
  using vat_order_detail::Part;
  auto parts = scan_ledger<Part<N>>([&](Part<N>& p, const unsigned char* record, long number) {
    const unsigned sets = pick(record);
    if (sets == 0) return;
    const double key = d4scan_double(vat_code, record);
    const long code = d4scan_int(vat_code, record);
    for (size_t i = 0; i < N; ++i) {
      if ((sets & (1u << i)) == 0) continue;
      if (code >= 0 && code < vat_order_detail::kUsualCodes && key == double(code)) {
        p.usual[i][size_t(code)].add(number);
      } else {
        VatKeyRecords& k = p.other[i][key];
        k.key = key;
        k.code = code;
        k.records.add(number);
      }
    }
  });
  std::array<VatOrder, N> out;
  for (size_t i = 0; i < N; ++i) {
    // Each key's records part by part: the parts stand in record order.
    std::map<double, VatKeyRecords> merged;
    for (Part<N>& p : parts) {
      for (long code = 0; code < vat_order_detail::kUsualCodes; ++code) {
        RecordRun& run = p.usual[i][size_t(code)];
        if (run.bits.empty()) continue;
        VatKeyRecords& k = merged[double(code)];
        k.key = double(code);
        k.code = code;
        vat_order_detail::hand_on(&run, &k);
      }
      for (auto& [key, records] : p.other[i]) {
        VatKeyRecords& k = merged[key];
        k.key = key;
        k.code = records.code;
        vat_order_detail::hand_on(&records.records, &k);
      }
    }
    out[i].reserve(merged.size());
    for (auto& [key, records] : merged) out[i].push_back(std::move(records));
  }
  return out;
}

// A record as each_ledger_record gives it.
struct TakenRecord {
  const unsigned char* bytes;
  size_t length;
};

// Room for what each_ledger_record makes of two stretches of records (one
// made while the other is visited), kept from call to call by a report that
// makes many: a stretch's room is then in memory already.
template <class Prepared>
struct LedgerRecordRoom {
  // A byte of a record's copy, left as it is when made: the room of records
  // that need no copy is never written, so never takes memory.
  struct RecordByte {
    unsigned char byte;
    RecordByte() {}  // NOLINT: no value on purpose
  };
  struct Made {
    std::vector<Prepared> prepared;
    std::vector<RecordByte> records;
  };
  Made made[2];
};

namespace vat_order_detail {

// Whether a prepared record is visited without the record itself: a
// Prepared that says it is `whole` needs no copy of the record.
template <class Prepared>
bool needs_record(const Prepared& p) {
  if constexpr (requires { p.whole; })
    return !p.whole;
  else
    return true;
}

}  // namespace vat_order_detail

// `visit(r, TakenRecord, prepared)` for each record of `*runs[r]`, run by
// run, each in record order, on this thread, with what `prepare(record)`
// made of it and a copy of the record as the file holds it (where the
// Prepared needs_record). The records of a stretch are prepared (and
// copied) by a few threads at once, so `prepare` must touch nothing shared;
// this thread visits the stretch before while the others prepare the next
// one, the next run's first stretch too. At most two stretches of Prepared
// and of records are held, in `room` when given. `visit` may throw (a report
// quit at a page stop): the threads finish their share of the stretch in
// hand first.
template <class Prepared, class Prepare, class Visit>
void each_ledger_record_in_runs(std::span<const RecordRun* const> runs, Prepare prepare,
                                Visit visit, LedgerRecordRoom<Prepared>* room = nullptr) {
  constexpr size_t kStretch = 1 << 15;  // records taken, at least, unless the run ends
  const int table = book_handles.ledger_table;
  // The stretches: their run, their first word, the records taken before
  // each of their words, and the records from the first taken to the last.
  struct Stretch {
    size_t run = 0;
    size_t word = 0;
    std::vector<size_t> before;
    long first = 0, count = 0;
  };
  // Made one ahead of the one in hand, so that what is held of them does
  // not grow with the runs.
  size_t next_run = 0, next_word = 0;
  auto make_next = [&](Stretch& s) {
    while (next_run < runs.size()) {
      const RecordRun& run = *runs[next_run];
      if (next_word >= run.bits.size()) {
        ++next_run;
        next_word = 0;
        continue;
      }
      const size_t word = next_word;
      size_t words = 0;
      s.run = next_run;
      s.word = word;
      s.before.assign(1, 0);
      for (; word + words < run.bits.size() && s.before.back() < kStretch; ++words)
        s.before.push_back(s.before.back() + size_t(std::popcount(run.bits[word + words])));
      next_word = word + words;
      if (s.before.back() == 0) continue;
      size_t low = word * 64, high = (word + words) * 64;
      while ((run.bits[low / 64] >> (low % 64) & 1) == 0) ++low;
      while ((run.bits[(high - 1) / 64] >> ((high - 1) % 64) & 1) == 0) --high;
      s.first = run.first + long(low);
      s.count = long(high - low);
      return true;
    }
    return false;
  };
  Stretch stretches[2];
  if (!make_next(stretches[0])) return;
  size_t length = 0;
  if (d4scan_range(table, stretches[0].first, 1, 1,
                   [&](int, const d4scan_block& block) { length = block.length; }) < 0)
    return;

  LedgerRecordRoom<Prepared> own;
  using Made = typename LedgerRecordRoom<Prepared>::Made;
  Made* made = (room ? room : &own)->made;
  auto visit_made = [&](size_t k) {
    const Made& m = made[k % 2];
    const Stretch& s = stretches[k % 2];
    for (size_t i = 0; i < s.before.back(); ++i)
      visit(s.run, TakenRecord{&m.records[i * length].byte, length}, m.prepared[i]);
  };
  for (size_t k = 0;; ++k) {
    const Stretch& s = stretches[k % 2];
    const RecordRun& run = *runs[s.run];
    Made& m = made[k % 2];
    const size_t taken = s.before.back();
    if (m.prepared.size() < taken) m.prepared.resize(taken);
    if (m.records.size() < taken * length) m.records.resize(taken * length);
    bool visited = k == 0;
    // While this thread visits the stretch before, it prepares none of
    // this one: the range starts that many records early (records passed
    // over), about as many as each part takes.
    int parts = d4scan_parts(long(taken) * 4);
    long early = 0;
    if (!visited) {
      ++parts;
      early = std::min(s.first - 1, s.count / (parts - 1));
    }
    if (d4scan_range(table, s.first - early, s.count + early, parts,
                     [&](int part, const d4scan_block& block) {
          // Part 0 runs on this thread.
          if (part == 0 && !visited) {
            visited = true;
            visit_made(k - 1);
          }
          // The block's taken records, each where it stands among the
          // stretch's.
          const long first = std::max(block.first, s.first);
          if (first >= block.first + block.count) return;
          const size_t from = size_t(first - run.first);
          const size_t to = size_t(block.first + block.count - run.first);
          const size_t block_from = size_t(block.first - run.first);
          size_t at = s.before[from / 64 - s.word] +
                      size_t(std::popcount(run.bits[from / 64] & ((uint64_t(1) << (from % 64)) - 1)));
          vat_order_detail::each_bit(run.bits, from, to, [&](size_t j) {
            const unsigned char* record = block.record(long(j - block_from));
            m.prepared[at] = prepare(record);
            if (vat_order_detail::needs_record(m.prepared[at]))
              std::memcpy(&m.records[at * length].byte, record, length);
            ++at;
          });
        }) < 0)
      return;
    if (!visited) visit_made(k - 1);
    // The stretch before is visited: its place takes the next one.
    if (!make_next(stretches[(k + 1) % 2])) {
      visit_made(k);
      return;
    }
  }
}

// `visit(TakenRecord, prepared)` for each record of `run`: the same for one
// run.
template <class Prepared, class Prepare, class Visit>
void each_ledger_record(const RecordRun& run, Prepare prepare, Visit visit,
                        LedgerRecordRoom<Prepared>* room = nullptr) {
  const RecordRun* runs[] = {&run};
  each_ledger_record_in_runs<Prepared>(
      runs, prepare,
      [&](size_t, const TakenRecord& record, const Prepared& p) { visit(record, p); }, room);
}

// each_ledger_record over a key's records.
template <class Prepared, class Prepare, class Visit>
void each_ledger_record(const VatKeyRecords& key, Prepare prepare, Visit visit,
                        LedgerRecordRoom<Prepared>* room = nullptr) {
  each_ledger_record<Prepared>(key.records, prepare, visit, room);
}

// `visit(key, TakenRecord, prepared)` for the records of each key of
// `keys` in turn, as each_ledger_record_in_runs gives them.
template <class Prepared, class Prepare, class Visit>
void each_key_record(const VatOrder& keys, Prepare prepare, Visit visit,
                     LedgerRecordRoom<Prepared>* room = nullptr) {
  std::vector<const RecordRun*> runs;
  for (const VatKeyRecords& key : keys) runs.push_back(&key.records);
  each_ledger_record_in_runs<Prepared>(
      runs, prepare,
      [&](size_t r, const TakenRecord& record, const Prepared& p) { visit(keys[r], record, p); },
      room);
}

// Whether a record holds a NUL anywhere, which cuts the texts of its fields.
inline bool holds_nul(const unsigned char* record, size_t length) {
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t w;
    std::memcpy(&w, record + i, 8);
    if (((w - 0x0101010101010101) & ~w & 0x8080808080808080) != 0) return true;
  }
  for (; i < length; ++i)
    if (record[i] == 0) return true;
  return false;
}

// A field's stored text in a record, as f4as_view gives it: cut at a NUL
// when the record `has_nul` (holds_nul).
inline std::string_view stored_text(const d4scan_field& field, const unsigned char* record,
                                    bool has_nul = true) {
  const std::string_view text = engine::scan::field_text(field, record);
  return has_nul ? text.substr(0, std::min(text.size(), text.find('\0'))) : text;
}
