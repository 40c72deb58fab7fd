// Reading records into the buffer and writing the buffer back: in place over
// the current record, or appended as a new one.
//
// Durability: an append writes the record together with the end-of-file mark
// (into a shared mapping of the file's tail when the table is locked, else by
// pwrite), then the record count in the header (through a shared mapping of
// the header page). Neither costs a system call, and both land in the page
// cache before d4add_record returns, so a record it returned survives the end
// of the program, however abrupt. The file is synced whenever the program
// waits for a key (d4flush_all) and when the table closes, not per record: a
// sync per append would cost a disk round trip each and make bulk entry far
// too slow.
//
// The mapped tail grows the file ahead of its data, a window at a time; the
// file is cut back to header + count x length + 1 when the table closes (and
// whenever the engine is flushed). An interruption before then, or between
// the record and the count, leaves the file longer than its count: the open
// reports the data after the last record, keeps the count, and the next
// append writes over it.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/table_registry.h"
#include "platform/clock.h"

namespace engine {
namespace {

std::string record_detail(const TableSlot& t, long n) {
  return t.file_name + " record " + std::to_string(n);
}

bool put_header(TableSlot& t, size_t offset, std::span<const uint8_t> bytes) {
  return t.head_map.mapped() ? t.head_map.put(offset, bytes) : t.file.write_at(offset, bytes);
}

// Writes the header bytes that an update changes: the count and, the first
// time in a session, the date of last update.
int write_header_bytes(TableSlot& t) {
  const auto count = dbf_count_bytes(t.header.record_count);
  if (t.date_stamped) {
    if (!put_header(t, kDbfCountOffset, count)) return fail(E4::write, t.file_name);
    return r4success;
  }
  const ClockReading now = clock_now();
  t.header.year = now.year;
  t.header.month = now.month;
  t.header.day = now.day;
  const auto date = dbf_date_bytes(now.year, now.month, now.day);
  std::array<uint8_t, 7> bytes{date[0], date[1], date[2], count[0], count[1], count[2], count[3]};
  if (!put_header(t, kDbfDateOffset, bytes)) return fail(E4::write, t.file_name);
  t.date_stamped = true;
  return r4success;
}

// A program that ignores the locks (a script appending with a dbf library,
// say) may have changed the file while this one waited for a key: the
// record count or the length is then not what this program left. Writing
// would put a record over one of the other's, so nothing is written and
// the file is named. Asked once after each wait (the table cannot change
// under a program that does not wait), so bulk work pays nothing.
int check_unchanged(TableSlot& t) {
  if (t.found_unchanged) return r4success;
  std::array<uint8_t, 4> count{};
  if (!t.file.read_at(kDbfCountOffset, count)) return fail(E4::read, t.file_name);
  const uint32_t on_disk = uint32_t(count[0]) | uint32_t(count[1]) << 8 |
                           uint32_t(count[2]) << 16 | uint32_t(count[3]) << 24;
  const int64_t size = t.file.size();
  const int64_t data = int64_t(t.offset_of(t.count() + 1));
  const bool length_ok = t.unfinished_tail || size == data || size == data + 1;
  const uint32_t left = t.group_from >= 0 ? uint32_t(t.group_from) : t.header.record_count;
  if (on_disk != left || !length_ok) {
    return fail(E4::lock, t.file_name + ": changed by another program (" + std::to_string(on_disk) +
                              " records of " + std::to_string(t.header.record_length) +
                              " bytes in " + std::to_string(size) + " bytes; this program left " +
                              std::to_string(t.count()) + " in " + std::to_string(data + 1) +
                              "): nothing was written");
  }
  t.found_unchanged = true;
  return r4success;
}

}  // namespace

void blank_buffer(TableSlot& t) {
  const std::span<uint8_t> bytes = t.changing();
  std::fill(bytes.begin(), bytes.end(), uint8_t(' '));
}

int read_record(TableSlot& t, long n) {
  if (n < 1 || n > t.count()) return fail(E4::record_number, record_detail(t, n));
  const uint64_t offset = t.offset_of(n);
  t.mapped = t.file.view_at(offset, t.owned.size());
  if (!t.mapped && !t.file.read_at(offset, t.owned)) {
    go_past_end(t);
    return fail(E4::read, record_detail(t, n));
  }
  t.stored_kept = false;  // the buffer is the file's record
  t.recno = n;
  t.at_end = false;
  t.at_start = false;
  t.attached = true;
  t.refused = false;
  t.synced_index = -1;
  return r4success;
}

void go_past_end(TableSlot& t) {
  // Nothing is kept of the record the buffer held: its bytes in the
  // mapping are not read (the file may have been cut back under them).
  t.mapped = nullptr;
  std::fill(t.owned.begin(), t.owned.end(), uint8_t(' '));
  t.stored_kept = false;
  t.recno = t.count() + 1;
  t.at_end = true;
  t.at_start = t.count() == 0;
  t.attached = false;
  t.refused = false;
  t.synced_index = -1;
}

int write_header_count(TableSlot& t) { return write_header_bytes(t); }

int write_group_flag(TableSlot& t, bool open) {
  const uint8_t flag = open ? 1 : 0;
  if (!put_header(t, kDbfGroupFlagOffset, std::span(&flag, 1))) return fail(E4::write, t.file_name);
  return r4success;
}

int write_current(TableSlot& t) {
  if (t.refused) {
    t.refused = false;
    return r4retry;
  }
  if (t.recno < 1 || t.recno > t.count()) return fail(E4::record_number, record_detail(t, t.recno));
  if (!t.changed()) {
    t.attached = true;
    return r4success;
  }
  if (check_unchanged(t) < 0) return r4error;
  if (!t.file.write_at(t.offset_of(t.recno), t.owned))
    return fail(E4::write, record_detail(t, t.recno) + ": " + std::strerror(errno));
  if (!t.date_stamped && write_header_bytes(t) < 0) return r4error;
  std::vector<uint8_t> before = std::move(t.stored);
  t.stored_kept = false;  // the buffer is the file's record now
  t.attached = true;
  return update_keys(t, t.recno, before, t.owned);
}

int write_pending(TableSlot& t) {
  if (!t.attached || t.at_end || !t.changed()) return r4success;
  // The refused value was reported when it was put; the rest of the changes
  // are kept.
  t.refused = false;
  return write_current(t);
}

int append_buffer(TableSlot& t) {
  if (t.refused) {
    t.refused = false;
    return r4retry;
  }
  if (t.count() >= 0x7FFFFFFFL) return fail(E4::write, t.file_name + ": table full");
  if (check_unchanged(t) < 0) return r4error;
  const long n = t.count() + 1;
  std::vector<uint8_t>& bytes = t.append_bytes;
  // The buffer becomes the new record: its own bytes, whatever it showed.
  t.own_record();
  bytes.assign(t.owned.begin(), t.owned.end());
  bytes.push_back(kDbfEofMark);
  if (!t.file.append_at(t.offset_of(n), bytes))
    return fail(E4::write, record_detail(t, n) + ": " + std::strerror(errno));
  t.header.record_count = uint32_t(n);
  // In a group the count on disk stays where the group began until the
  // group is committed: stopped before that, the group is not in the table.
  if (t.group_from < 0 && write_header_bytes(t) < 0) {
    // Keep the header true: take the record back out.
    t.header.record_count = uint32_t(n - 1);
    const uint8_t eof = kDbfEofMark;
    if (t.file.truncate(t.offset_of(n))) t.file.write_at(t.offset_of(n), std::span(&eof, 1));
    return r4error;
  }
  if (t.unfinished_tail) {
    // What lay past the old last record is overwritten up to the new end
    // mark; anything beyond it goes.
    if (!t.file.truncate(t.offset_of(n + 1) + 1)) fail(E4::write, t.file_name);
    else t.unfinished_tail = false;
  }
  t.recno = n;
  t.stored_kept = false;
  t.at_end = false;
  t.at_start = false;
  t.attached = true;
  t.synced_index = -1;
  return insert_keys(t, n, t.owned);
}

}  // namespace engine

using namespace engine;

int d4blank_record() {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  blank_buffer(*t);
  // A blank buffer is the start of a new record, never a change to the
  // current one: moving away drops it instead of writing it over a record.
  t->attached = false;
  t->refused = false;
  return r4success;
}

int d4add_record() {
  TableSlot* t = selected_table();
  return t ? append_buffer(*t) : r4error;
}

int d4write_record() {
  TableSlot* t = selected_table();
  return t ? write_current(*t) : r4error;
}

int d4reread_record() {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  if (t->at_end || t->recno > t->count()) {
    go_past_end(*t);
    return r4eof;
  }
  const int synced = t->synced_index;
  const int rc = read_record(*t, t->recno);
  t->synced_index = synced;
  return rc;
}

int d4set_deleted(bool deleted) {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  t->changing()[0] = uint8_t(deleted ? kDbfDeleted : kDbfLive);
  return r4success;
}

bool d4is_deleted() {
  TableSlot* t = selected_quickly();
  return t && t->record()[0] == uint8_t(kDbfDeleted);
}

long d4record_count() {
  TableSlot* t = selected_quickly();
  return t ? t->count() : r4error;
}

long d4record_number() {
  TableSlot* t = selected_quickly();
  return t ? t->recno : r4error;
}
