// A pass over every record of a table in file order, straight from the
// table's read mapping, split into runs read by threads of their own.
#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/ndx_workers.h"
#include "engine/table_registry.h"

namespace engine {
namespace {

// Below this many records a part costs more to start than it saves
// (measured over whole reports at 100,000 postings: eight parts beat five by
// about a millisecond, ten were no better than eight).
constexpr long kRecordsPerPart = 12500;
constexpr unsigned kMostParts = 12;
// A block is about this long: short enough that a read without the
// mapping needs little room, long enough that the calls cost nothing.
constexpr size_t kBlockBytes = 64 * 1024;

// Reads records [first, end) of `t` for `part`, in blocks. False when the
// file cannot be read.
bool read_part(const TableSlot& t, const unsigned char* mapped, long first, long end, int part,
               const std::function<void(int, const d4scan_block&)>& take) {
  const size_t length = t.header.record_length;
  const long per_block = long(std::max<size_t>(1, kBlockBytes / std::max<size_t>(1, length)));
  std::vector<uint8_t> room;
  if (!mapped) room.resize(size_t(std::min(per_block, end - first)) * length);
  for (long n = first; n < end; n += per_block) {
    const long count = std::min(per_block, end - n);
    d4scan_block block{nullptr, n, count, length};
    if (mapped) {
      block.bytes = mapped + size_t(n - 1) * length;
    } else {
      const std::span<uint8_t> into(room.data(), size_t(count) * length);
      if (!t.file.read_at(t.offset_of(n), into)) return false;
      block.bytes = room.data();
    }
    take(part, block);
  }
  return true;
}

}  // namespace
}  // namespace engine

using namespace engine;

d4scan_field d4scan_field_of(int field) {
  if (f4table_of(field) < 0) return {};  // reported
  const TableSlot* t = table_at(field / kDbfMaxFields);
  const FieldDesc& f = t->header.fields[size_t(field % kDbfMaxFields)];
  const bool word = stored_number::fits_word(f.width, f.decimals) && f.offset + f.width >= 8;
  return {size_t(f.offset), f.width, f.decimals, f.type, word,
          word ? stored_number::word_layout(f.width, f.decimals) : stored_number::WordLayout{}};
}

int d4scan_parts(long records) {
  // Asked once: the system reads its list of processors for each asking.
  static const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  const long parts = std::clamp(records / kRecordsPerPart, 1L, long(std::min(threads, kMostParts)));
  return int(parts);
}

int d4scan(int table, int parts, const std::function<void(int, const d4scan_block&)>& take) {
  ensure_started();
  const TableSlot* t = table_at(table);
  return d4scan_range(table, 1, t ? t->count() : 0, parts, take);
}

int d4scan_range(int table, long first, long count, int parts,
                 const std::function<void(int, const d4scan_block&)>& take) {
  ensure_started();
  TableSlot* t = table_at(table);
  if (!t) return fail(E4::data_corrupt, "table handle " + std::to_string(table));
  if (flush_pending(*t) < 0) return r4error;
  if (first < 1 || count < 0 || first - 1 > t->count() - count)
    return fail(E4::record_number, t->file_name + ": records " + std::to_string(first) + " on");
  if (count == 0) return r4success;
  parts = int(std::clamp(long(parts), 1L, count));
  const size_t length = t->header.record_length;
  // Mapped here, once, before any part starts: the parts only read. The
  // record buffer is given its own bytes first, since a view may map the
  // file afresh and let go of the mapping the buffer points into.
  t->own_record();
  const unsigned char* mapped = t->file.view_at(t->offset_of(1), size_t(t->count()) * length);
  std::vector<char> read_ok(size_t(parts), 1);
  ndx_run_parts(size_t(parts), size_t(count), [&](size_t part, size_t begin, size_t end) {
    read_ok[part] = read_part(*t, mapped, first + long(begin), first + long(end), int(part), take);
  });
  if (std::find(read_ok.begin(), read_ok.end(), 0) != read_ok.end())
    return fail(E4::read, t->file_name);
  return r4success;
}
