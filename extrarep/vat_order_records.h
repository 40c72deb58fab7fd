// The ledger records a report takes, in the order of a walk through PLX35
// (by VAT code), found by one pass through the ledger in file order instead
// of the walk itself: the walk reads every record, jumping about the file,
// where the pass reads the file from start to end, a few threads at once,
// and the report then reads only the records it takes.
//
// PLX35's order is that of the VAT code's value as f4as_double reads it,
// equal values in record order. Records are given by their numbers, so that
// a report holds four bytes for each record it takes, whatever its length.
// REQUIRES: book_handles filled.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "engine/table_scan.h"
#include "reports/ledger_scan.h"

// The records taken of one value of VAT_CODE, in record order: runs of
// ascending numbers, one after another (a run for each part of the pass
// that found any, so that they are not copied into one).
struct VatKeyRecords {
  double key = 0;
  long code = 0;  // the value as f4as_int reads it
  std::vector<std::vector<uint32_t>> runs;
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
  std::array<std::array<std::vector<uint32_t>, kUsualCodes>, N> usual;
  std::array<std::map<double, VatKeyRecords>, N> other;
};

// A part's run of a key handed on, without the room it grew by.
inline void hand_on(std::vector<uint32_t>* run, VatKeyRecords* into) {
  if (run->empty()) return;
  run->shrink_to_fit();
  into->runs.push_back(std::move(*run));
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
        p.usual[i][size_t(code)].push_back(uint32_t(number));
      } else {
        VatKeyRecords& k = p.other[i][key];
        k.key = key;
        k.code = code;
        if (k.runs.empty()) k.runs.emplace_back();
        k.runs.front().push_back(uint32_t(number));
      }
    }
  });
  std::array<VatOrder, N> out;
  for (size_t i = 0; i < N; ++i) {
    // Each key's records part by part: the parts stand in record order.
    std::map<double, VatKeyRecords> merged;
    for (Part<N>& p : parts) {
      for (long code = 0; code < vat_order_detail::kUsualCodes; ++code) {
        std::vector<uint32_t>& numbers = p.usual[i][size_t(code)];
        if (numbers.empty()) continue;
        VatKeyRecords& k = merged[double(code)];
        k.key = double(code);
        k.code = code;
        vat_order_detail::hand_on(&numbers, &k);
      }
      for (auto& [key, records] : p.other[i]) {
        VatKeyRecords& k = merged[key];
        k.key = key;
        k.code = records.code;
        vat_order_detail::hand_on(&records.runs.front(), &k);
      }
    }
    out[i].reserve(merged.size());
    for (auto& [key, records] : merged) out[i].push_back(std::move(records));
  }
  return out;
}

// A record of `numbers` as each_ledger_record gives it.
struct TakenRecord {
  const unsigned char* bytes;
  size_t length;
};

// `visit(TakenRecord, prepared)` for each record of `numbers` (ascending),
// straight from the file, on this thread in that order, with what
// `prepare(record)` made of it. The records of a stretch are prepared
// first by a few threads at once, so `prepare` must touch nothing shared;
// at most one stretch of Prepared is held.
template <class Prepared, class Prepare, class Visit>
void each_ledger_record(const std::vector<uint32_t>& numbers, Prepare prepare, Visit visit) {
  constexpr size_t kStretch = 1 << 15;
  const int table = book_handles.ledger_table;
  std::vector<Prepared> prepared(std::min(numbers.size(), kStretch));
  for (size_t from = 0; from < numbers.size(); from += kStretch) {
    const uint32_t* begin = numbers.data() + from;
    const uint32_t* end = numbers.data() + std::min(numbers.size(), from + kStretch);
    const long first = begin[0], count = long(end[-1]) - first + 1;
    // The records of a block among those wanted, by where they stand in it.
    auto wanted_in = [&](const d4scan_block& block, auto take) {
      const uint32_t* n = std::lower_bound(begin, end, uint32_t(block.first));
      for (; n < end && long(*n) < block.first + block.count; ++n)
        take(size_t(n - begin), block.record(long(*n) - block.first));
    };
    if (d4scan_range(table, first, count, d4scan_parts(end - begin), [&](int, const d4scan_block& block) {
          wanted_in(block, [&](size_t at, const unsigned char* record) {
            prepared[at] = prepare(record);
          });
        }) < 0)
      return;
    if (d4scan_range(table, first, count, 1, [&](int, const d4scan_block& block) {
          wanted_in(block, [&](size_t at, const unsigned char* record) {
            visit(TakenRecord{record, block.length}, prepared[at]);
          });
        }) < 0)
      return;
  }
}

// each_ledger_record over every run of a key's records.
template <class Prepared, class Prepare, class Visit>
void each_ledger_record(const VatKeyRecords& key, Prepare prepare, Visit visit) {
  for (const std::vector<uint32_t>& run : key.runs) each_ledger_record<Prepared>(run, prepare, visit);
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
