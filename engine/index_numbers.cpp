// Walking an index for its record numbers alone, and reading records by
// number straight from the table's read mapping: a listing in index order
// gets the numbers of a batch here, has a few threads read and prepare
// those records, and writes its lines in the walk's order.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/index_leaf_walk.h"
#include "engine/ndx_workers.h"
#include "engine/table_registry.h"

using namespace engine;

i4number_walk i4walk_first(int index) {
  i4number_walk walk;
  walk.index = index;
  return walk;
}

i4number_walk i4walk_from_number(int index, double key) {
  i4number_walk walk = i4walk_first(index);
  walk.from_key = true;
  walk.start = key;
  return walk;
}

namespace {

// How many of the numbers given lie in the table: the walk ends at the
// first that does not (reported), the numbers before it its last batch.
long records_in_table(const TableSlot& t, const IndexSlot& ix, std::span<const uint32_t> given,
                      i4number_walk* walk) {
  const long count = t.count();
  for (size_t i = 0; i < given.size(); ++i) {
    // The check inline, the report of a number out of range by the registry.
    if ((given[i] < 1 || long(given[i]) > count) && !index_record_ok(t, ix, given[i])) {
      walk->ended = true;
      return long(i);
    }
  }
  return long(given.size());
}

}  // namespace

long i4walk_numbers(i4number_walk* walk, std::span<uint32_t> out) {
  ensure_started();
  if (walk->ended || out.empty()) return 0;
  IndexSlot* ix = index_at(walk->index);
  TableSlot* t = ix ? table_at(ix->table) : nullptr;
  if (!ix || !t) return fail(E4::index_missing, "index handle " + std::to_string(walk->index));
  if (flush_pending(*t) < 0) return r4error;
  NdxFile& file = *ix->file;
  // The table's own position no longer matches the cursor.
  t->synced_index = -1;
  const uint32_t most = uint32_t(std::max(t->count(), 0L));
  long given = 0;
  // A walk from the first entry reads the file's leaves itself while the
  // index holds nothing the file does not.
  if (!walk->by_cursor && !walk->from_key && !file.dirty() && !file.has_error()) {
    const LeafWalkResult leaves = ndx_walk_leaves(file.path(), file.header(), walk->path, walk->key, out, most);
    given = long(leaves.given);
    if (given > 0) walk->record = out[size_t(given - 1)];
    if (leaves.stopped) {
      walk->by_cursor = true;
      walk->path.clear();
    } else if (const long in_table = records_in_table(*t, *ix, out.first(size_t(given)), walk);
               in_table < given) {
      return in_table;
    } else {
      if (leaves.at_end) walk->ended = true;
      return given;
    }
  } else {
    walk->by_cursor = true;
    walk->path.clear();
  }
  uint32_t r = 0;
  if (walk->record == 0) {
    if (!walk->from_key) {
      r = file.first();
    } else if (ix->key_type != 'C') {
      r = file.seek(ndx_number_key(walk->start), nullptr);
    } else {
      // As d4find_number searches a character index: by the number's digits.
      char digits[64];
      const int n = std::snprintf(digits, sizeof digits, "%.15g", walk->start);
      r = file.seek({reinterpret_cast<const uint8_t*>(digits), size_t(std::max(n, 0))}, nullptr);
    }
  } else if (given == 0 || out[size_t(given - 1)] <= most) {
    if (file.seek_entry(walk->key, walk->record)) r = file.next();
  }
  const size_t before = size_t(given);
  if (r != 0 && size_t(given) < out.size()) {
    out[size_t(given++)] = r;
    if (r >= 1 && r <= most) given += long(file.next_records(out.subspan(size_t(given)), most));
  }
  if (const long in_table = records_in_table(*t, *ix, out.first(size_t(given)), walk);
      in_table < given)
    return in_table;
  if (given < long(out.size())) {
    walk->ended = true;
    if (!index_cursor_ok(*ix)) return given;
  } else if (size_t(given) > before) {
    walk->key = file.current_key();
    walk->record = out[size_t(given - 1)];
  }
  return given;
}

int d4scan_numbers(int table, std::span<const uint32_t> numbers, int parts,
                   const std::function<void(int, size_t, const d4scan_block&)>& take) {
  ensure_started();
  TableSlot* t = table_at(table);
  if (!t) return fail(E4::data_corrupt, "table handle " + std::to_string(table));
  if (flush_pending(*t) < 0) return r4error;
  for (const uint32_t n : numbers)
    if (n < 1 || long(n) > t->count())
      return fail(E4::record_number, t->file_name + ": record " + std::to_string(n));
  if (numbers.empty()) return r4success;
  parts = int(std::clamp(long(parts), 1L, long(numbers.size())));
  const size_t length = t->header.record_length;
  // As for d4scan: the record buffer owns its bytes before the file is
  // viewed, and the parts only read.
  t->own_record();
  const unsigned char* mapped = t->file.view_at(t->offset_of(1), size_t(t->count()) * length);
  std::vector<char> read_ok(size_t(parts), 1);
  ndx_run_parts(size_t(parts), numbers.size(), [&](size_t part, size_t from, size_t end) {
    std::vector<uint8_t> room(mapped ? 0 : length);
    // Records in an index's order lie all over the file: each is asked
    // of the memory well ahead of its turn, so that the waits overlap.
    constexpr size_t kAhead = 16;
    const auto fetch = [&](size_t i) {
      const unsigned char* at = mapped + size_t(numbers[i] - 1) * length;
      __builtin_prefetch(at);
      __builtin_prefetch(at + length - 1);
    };
    if (mapped)
      for (size_t i = from; i < std::min(end, from + kAhead); ++i) fetch(i);
    for (size_t i = from; i < end; ++i) {
      const long n = long(numbers[i]);
      if (mapped && i + kAhead < end) fetch(i + kAhead);
      if (mapped) {
        take(int(part), i, d4scan_block{mapped + size_t(n - 1) * length, n, 1, length});
      } else if (t->file.read_at(t->offset_of(n), room)) {
        take(int(part), i, d4scan_block{room.data(), n, 1, length});
      } else {
        read_ok[part] = 0;
        return;
      }
    }
  });
  if (std::find(read_ok.begin(), read_ok.end(), 0) != read_ok.end())
    return fail(E4::read, t->file_name);
  return r4success;
}

d4records_view d4view_records(int table) {
  ensure_started();
  TableSlot* t = table_at(table);
  if (!t) {
    fail(E4::data_corrupt, "table handle " + std::to_string(table));
    return {};
  }
  if (flush_pending(*t) < 0) return {};
  d4records_view view;
  view.length = t->header.record_length;
  view.count = t->count();
  if (view.count <= 0) return view;
  // As for d4scan_numbers: the record buffer owns its bytes before the
  // file is viewed.
  t->own_record();
  view.bytes = t->file.view_at(t->offset_of(1), size_t(view.count) * view.length);
  return view;
}
