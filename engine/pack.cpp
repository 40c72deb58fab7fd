// Packing a table: removing its deleted (or filtered-out) records for good
// and rebuilding its indexes.
//
// Neither way ever rewrites the table in place. The kept records are written
// to a new file beside the table (NAME.DBF.PACK; NAME.BAK when packing by
// copy, the backup copy that the kept records go to), synced, and renamed
// over the table (an atomic step), and the folder is synced: an interruption
// at any moment leaves the table either as it was or as packed, and at most
// the new file, unfinished, beside it. The rename is the copy back under the
// table's name, and leaves no backup behind. The indexes are rebuilt last;
// an interruption there leaves an out-of-date index that reindex repairs.
//
// The table is read and the new file written a block at a time, each write
// ending on a block boundary of the file, and the written blocks are sent on
// to the disk as the pack goes, so that the one sync before the rename has
// little left to wait for.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/table_registry.h"
#include "platform/clock.h"

namespace engine {
namespace {

constexpr size_t kPackBlock = size_t(1) << 20;       // bytes read, and written, at a time
constexpr uint64_t kSendEvery = uint64_t(8) << 20;   // written bytes started to the disk

// The table's old file, which the rename has unlinked, goes back to the
// system when this program lets go of it: its pages and blocks are freed
// then, which for a large table takes a good part of the pack. `held` is a
// descriptor of it, the program's last hold once the table has moved to the
// new file; a thread of its own closes it, so that the pack need not wait.
void let_go_later(int held) {
  if (held < 0) return;
  try {
    std::thread([held] { ::close(held); }).detach();
  } catch (const std::system_error&) {
    ::close(held);
  }
}

// Writes the records of the table that `keep` accepts to a new table file
// at `temp`, then renames it over the table. On success the table's file,
// lock and header are the new file's and the table stands past its end.
template <class KeepTest>
int write_packed(TableSlot& t, const std::string& temp, const KeepTest& keep) {
  const DbfFile& source = t.file;
  const std::string shown = temp.substr(folder_part(temp).size());
  const size_t length = t.header.record_length;
  std::vector<uint8_t> head(t.header.header_length);
  if (!source.read_at(0, head)) return fail(E4::read, t.file_name);

  DbfFile out;
  if (!out.create(temp, true)) return fail(E4::create, shown + ": " + std::strerror(errno));
  auto give_up = [&](E4 error, const std::string& detail) {
    out.close();
    ::unlink(temp.c_str());
    return fail(error, detail);
  };
  // The new file is locked before it takes the table's name, so the lock
  // never lapses.
  FileLock lock;
  if (t.lock.held() && lock.acquire(temp) != FileLock::Result::locked)
    return give_up(E4::lock, shown);

  // `kept` gathers `used` bytes of records from file offset `kept_at`, and
  // is written out whenever it reaches the next block boundary of the file.
  std::vector<uint8_t> in, kept(kPackBlock + length + 1);
  size_t used = 0;
  uint64_t kept_at = head.size(), boundary = kPackBlock, sent_at = 0;
  const size_t per_block = std::max<size_t>(1, kPackBlock / length);
  uint32_t kept_count = 0;
  for (long first = 1; first <= t.count(); first += long(per_block)) {
    const long n = std::min<long>(long(per_block), t.count() - first + 1);
    in.resize(size_t(n) * length);
    if (!source.read_at(t.offset_of(first), in))
      return give_up(E4::read, t.file_name + " record " + std::to_string(first));
    for (long i = 0; i < n; ++i) {
      std::span<const uint8_t> rec(in.data() + size_t(i) * length, length);
      if (!keep(rec)) continue;
      std::memcpy(kept.data() + used, rec.data(), length);
      used += length;
      ++kept_count;
      if (kept_at + used < boundary) continue;
      const size_t full = size_t(boundary - kept_at);
      if (!out.write_at(kept_at, std::span(kept.data(), full))) return give_up(E4::write, shown);
      used -= full;  // less than a record is left
      std::memmove(kept.data(), kept.data() + full, used);
      kept_at = boundary;
      boundary += kPackBlock;
      if (kept_at - sent_at >= kSendEvery) {
        out.start_sync();
        sent_at = kept_at;
      }
    }
  }
  kept[used++] = kDbfEofMark;
  const ClockReading now = clock_now();
  const auto date = dbf_date_bytes(now.year, now.month, now.day);
  const auto count = dbf_count_bytes(kept_count);
  std::copy(date.begin(), date.end(), head.begin() + kDbfDateOffset);
  std::copy(count.begin(), count.end(), head.begin() + kDbfCountOffset);
  if (!out.write_at(kept_at, std::span(kept.data(), used)) || !out.write_at(0, head) || !out.sync())
    return give_up(E4::write, shown);
  const int old_file = ::fcntl(source.fd(), F_DUPFD_CLOEXEC, 0);
  if (!dbf_replace_file(temp, t.path)) {
    if (old_file >= 0) ::close(old_file);
    return give_up(E4::remove, t.file_name);
  }

  // The old file and its mapping go: the buffer must not point into them.
  go_past_end(t);
  t.file = std::move(out);
  t.head_map.map(t.file.fd());
  if (lock.held()) {
    t.lock = std::move(lock);
    t.file.map_reads_and_appends();
  }
  t.header.record_count = kept_count;
  t.header.year = now.year;
  t.header.month = now.month;
  t.header.day = now.day;
  t.date_stamped = true;
  go_past_end(t);
  let_go_later(old_file);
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
  if (write_packed(*t, t->path + ".PACK", [](std::span<const uint8_t> rec) {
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
  // The filters read the record buffer: each record is put there in turn,
  // the table's own kept to be given back.
  t->keep_stored();
  const std::vector<d4filter_fn> filters = t->filters;
  const auto keep = [table, &filters](std::span<const uint8_t> rec) {
    if (rec[0] == uint8_t(kDbfDeleted)) return false;
    if (filters.empty()) return true;
    TableSlot* slot = table_at(table);
    std::copy(rec.begin(), rec.end(), slot->owned.begin());
    return std::all_of(filters.begin(), filters.end(), [](d4filter_fn f) { return f(); });
  };
  const int previous = engine_state().selected;
  engine_state().selected = table;
  const int rc = write_packed(*t, folder_part(t->path) + t->name + ".BAK", keep);
  engine_state().selected = previous;
  if (rc < 0) {
    // The table was not touched. The buffer held the records the filters
    // saw: give it its own back.
    TableSlot* slot = table_at(table);
    slot->owned = slot->stored;
    return r4error;
  }
  return finish_pack(table);
}
