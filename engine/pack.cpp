// Packing a table: removing its deleted (or filtered-out) records for good
// and rebuilding its indexes.
//
// Neither way ever rewrites the table in place. The kept records are written
// to NAME.DBF.PACK beside the table, synced, and renamed over the table (an
// atomic step), and the folder is synced: an interruption at any moment leaves
// the table either as it was or as packed. Packing by copy first makes the
// full copy NAME.BAK (synced) and removes it only once the packed table stands
// under its own name. The indexes are rebuilt last; an interruption there
// leaves an out-of-date index that reindex repairs.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

#include "engine/table_registry.h"
#include "platform/clock.h"

namespace engine {
namespace {

constexpr size_t kCopyChunk = 1 << 16;

using KeepTest = std::function<bool(std::span<const uint8_t> record)>;

// Copies the whole of `source` (a table file) to a new file at `path`.
bool copy_whole(const DbfFile& source, const std::string& path) {
  DbfFile out;
  if (!out.create(path, true)) return false;
  const int64_t size = source.size();
  if (size < 0) return false;
  std::vector<uint8_t> chunk;
  for (int64_t at = 0; at < size; at += int64_t(kCopyChunk)) {
    chunk.resize(size_t(std::min<int64_t>(int64_t(kCopyChunk), size - at)));
    if (!source.read_at(uint64_t(at), chunk) || !out.write_at(uint64_t(at), chunk)) return false;
  }
  return out.sync() && dbf_sync_folder(path);
}

// Writes the records of `source` that `keep` accepts to a new table file at
// `temp`, then renames it over the table. On success the table's file, lock
// and header are the new file's and the table stands past its end.
int write_packed(TableSlot& t, const DbfFile& source, const KeepTest& keep) {
  const std::string temp = t.path + ".PACK";
  const size_t length = t.header.record_length;
  std::vector<uint8_t> head(t.header.header_length);
  if (!source.read_at(0, head)) return fail(E4::read, t.file_name);

  DbfFile out;
  if (!out.create(temp, true)) return fail(E4::create, temp + ": " + std::strerror(errno));
  auto give_up = [&](E4 error, const std::string& detail) {
    out.close();
    ::unlink(temp.c_str());
    return fail(error, detail);
  };
  // The new file is locked before it takes the table's name, so the lock
  // never lapses.
  FileLock lock;
  if (t.lock.held() && lock.acquire(temp) != FileLock::Result::locked)
    return give_up(E4::lock, temp);

  const size_t per_chunk = std::max<size_t>(1, kCopyChunk / length);
  std::vector<uint8_t> in, kept;
  uint64_t written_at = head.size();
  uint32_t kept_count = 0;
  for (long first = 1; first <= t.count(); first += long(per_chunk)) {
    const long n = std::min<long>(long(per_chunk), t.count() - first + 1);
    in.resize(size_t(n) * length);
    if (!source.read_at(t.offset_of(first), in))
      return give_up(E4::read, t.file_name + " record " + std::to_string(first));
    kept.clear();
    for (long i = 0; i < n; ++i) {
      std::span<const uint8_t> rec(in.data() + size_t(i) * length, length);
      if (!keep(rec)) continue;
      kept.insert(kept.end(), rec.begin(), rec.end());
      ++kept_count;
    }
    if (!kept.empty() && !out.write_at(written_at, kept)) return give_up(E4::write, temp);
    written_at += kept.size();
  }
  const ClockReading now = clock_now();
  const auto date = dbf_date_bytes(now.year, now.month, now.day);
  const auto count = dbf_count_bytes(kept_count);
  std::copy(date.begin(), date.end(), head.begin() + kDbfDateOffset);
  std::copy(count.begin(), count.end(), head.begin() + kDbfCountOffset);
  const uint8_t eof = kDbfEofMark;
  if (!out.write_at(written_at, std::span(&eof, 1)) || !out.write_at(0, head) || !out.sync())
    return give_up(E4::write, temp);
  if (!dbf_replace_file(temp, t.path)) return give_up(E4::remove, t.file_name);

  t.file = std::move(out);
  t.head_map.map(t.file.fd());
  if (lock.held()) {
    t.lock = std::move(lock);
    t.file.map_reads();
    t.file.map_appends();
  }
  t.header.record_count = kept_count;
  t.header.year = now.year;
  t.header.month = now.month;
  t.header.day = now.day;
  t.date_stamped = true;
  go_past_end(t);
  return r4success;
}

// Rebuilds every index of the table and stands at its first record.
int finish_pack(int table) {
  TableSlot* t = table_at(table);
  int result = rebuild_indexes(table);
  t = table_at(table);
  if (t->count() > 0 && read_record(*t, 1) < 0) result = r4error;
  return result;
}

}  // namespace
}  // namespace engine

using namespace engine;

int d4add_filter(d4filter_fn keep) {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  if (keep) t->filters.push_back(keep);
  return r4success;
}

int d4drop_filters() {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  t->filters.clear();
  return r4success;
}

int d4squeeze() {
  TableSlot* t = selected_table();
  if (!t || flush_pending(*t) < 0 || flush_indexes(*t) < 0) return r4error;
  if (!t->file.writable()) return fail(E4::write, t->file_name);
  const int table = engine_state().selected;
  const DbfFile& source = t->file;
  if (write_packed(*t, source, [](std::span<const uint8_t> rec) {
        return rec[0] != uint8_t(kDbfDeleted);
      }) < 0)
    return r4error;
  return finish_pack(table);
}

int d4squeeze_copy() {
  TableSlot* t = selected_table();
  if (!t || flush_pending(*t) < 0 || flush_indexes(*t) < 0) return r4error;
  if (!t->file.writable()) return fail(E4::write, t->file_name);
  const int table = engine_state().selected;
  const std::string backup = folder_part(t->path) + t->name + ".BAK";
  if (!copy_whole(t->file, backup)) {
    ::unlink(backup.c_str());
    return fail(E4::create, t->name + ".BAK");
  }
  DbfFile copy;
  if (!copy.open(backup)) return fail(E4::open, t->name + ".BAK");
  // The filters read the record buffer: each record is put there in turn,
  // the table's own kept to be given back.
  t->keep_stored();
  const std::vector<d4filter_fn> filters = t->filters;
  const auto keep = [table, &filters](std::span<const uint8_t> rec) {
    if (rec[0] == uint8_t(kDbfDeleted)) return false;
    TableSlot* slot = table_at(table);
    std::copy(rec.begin(), rec.end(), slot->record.begin());
    return std::all_of(filters.begin(), filters.end(), [](d4filter_fn f) { return f(); });
  };
  const int previous = engine_state().selected;
  engine_state().selected = table;
  const int rc = write_packed(*t, copy, keep);
  engine_state().selected = previous;
  copy.close();
  if (rc < 0) {
    // The table was not touched; the copy is not needed. The buffer held the
    // records the filters saw: give it its own back.
    dbf_remove_file(backup);
    TableSlot* slot = table_at(table);
    slot->record = slot->stored;
    return r4error;
  }
  if (!dbf_remove_file(backup)) fail(E4::remove, t->name + ".BAK");
  return finish_pack(table);
}
