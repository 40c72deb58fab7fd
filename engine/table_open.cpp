// Opening a table (with or without its whole-file lock) and creating a new,
// empty one.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/table_registry.h"
#include "platform/clock.h"

namespace engine {
namespace {

// The header is at most 65535 bytes long.
constexpr size_t kHeaderReadLimit = 0xFFFF;
constexpr size_t kHeaderFirstRead = 4096;

// More bytes after the last record than the end-of-file mark are what a
// program leaves that stopped before cutting back the room its appends had
// made ahead (the end mark, then zeros), or an append cut off between
// writing its record and raising the count. The count is the truth.
//
// Room that holds no record (nothing but zeros after the end mark's place)
// is no damage: under the lock it is cut away here, silently, so that the
// file is sound again. Anything else in the first record's length past the
// count might be a record: it is kept and reported, never read, and the next
// append writes over it (and cuts what lies beyond). Records further on mean
// the header lies: that table is refused.
int check_tail(TableSlot& t) {
  const uint64_t tail = t.header.trailing_bytes;
  if (tail == 0) return r4success;
  const uint64_t end = t.offset_of(t.count() + 1);
  const uint64_t unfinished = uint64_t(t.header.record_length) + 1;
  std::vector<uint8_t> head(size_t(std::min(tail, unfinished)));
  if (!t.file.read_at(end, head)) return fail(E4::read, t.file_name);
  if (tail == 1 && head[0] == kDbfEofMark) return r4success;
  std::vector<uint8_t> chunk;
  bool only_room = (head[0] == kDbfEofMark || head[0] == 0) &&
                   std::all_of(head.begin() + 1, head.end(), [](uint8_t b) { return b == 0; });
  for (uint64_t at = head.size(); at < tail;) {
    const uint64_t n = std::min<uint64_t>(tail - at, 1 << 16);
    chunk.resize(size_t(n));
    if (!t.file.read_at(end + at, chunk)) return fail(E4::read, t.file_name);
    if (std::any_of(chunk.begin(), chunk.end(), [](uint8_t b) { return b != 0; })) {
      if (at >= unfinished)
        return fail(E4::data_corrupt, t.file_name + ": the file holds records beyond its record count");
      only_room = false;
    }
    at += n;
  }
  if (only_room && t.lock.held() && t.file.writable()) {
    // The end mark first, then the cut: stopped between the two, the file is
    // as sound as before.
    const uint8_t mark = kDbfEofMark;
    if (!t.file.write_at(end, std::span(&mark, 1)) || !t.file.truncate(end + 1))
      return fail(E4::write, t.file_name + ": " + std::strerror(errno));
    t.header.trailing_bytes = 1;
    return r4success;
  }
  // An unfinished record with its end mark, then room: the record is kept
  // (it might be one), the room beyond its end mark goes.
  if (!only_room && tail > unfinished && head.size() == unfinished && head.back() == kDbfEofMark &&
      t.lock.held() && t.file.writable()) {
    if (!t.file.truncate(end + unfinished))
      return fail(E4::write, t.file_name + ": " + std::strerror(errno));
    t.header.trailing_bytes = unfinished;
  }
  // An unfinished record, or room this program may not cut (the table is
  // not locked, or read-only).
  t.unfinished_tail = true;
  fail(E4::data_corrupt, t.file_name + ": data after the last record is ignored");
  return r4success;
}

// A group of appends that a stopped program left open (append_group.cpp):
// the header's flag is set and the group's records, never counted, stand
// after the count. Under the lock they are cut away (the end mark first, then
// the cut, then the flag) and the table is as it was before the group. Else
// they are left for the program that holds the lock, and ignored. True when
// the tail has been dealt with here. A flag without records after the count
// (stopped between the commit's count and the flag) is left as it is: the
// next group clears it.
bool end_group_left_open(TableSlot& t, bool flagged, int* result) {
  *result = r4success;
  if (!flagged || t.header.trailing_bytes <= 1) return false;
  const uint64_t end = t.offset_of(t.count() + 1);
  if (!t.lock.held() || !t.file.writable()) {
    t.unfinished_tail = true;
    fail(E4::data_corrupt, t.file_name + ": an unfinished group of records after record " +
                               std::to_string(t.count()) + " is ignored");
    return true;
  }
  const uint8_t mark = kDbfEofMark, clear = 0;
  if (!t.file.write_at(end, std::span(&mark, 1)) || !t.file.truncate(end + 1) ||
      !t.file.write_at(kDbfGroupFlagOffset, std::span(&clear, 1))) {
    *result = fail(E4::write, t.file_name + ": " + std::strerror(errno));
    return true;
  }
  t.header.trailing_bytes = 1;
  return true;
}

// A table first opened without its lock and now opened with it takes the
// lock then, for itself and for the indexes attached to it so far, as if it
// had been opened locked.
int lock_open_table(TableSlot& t) {
  switch (t.lock.acquire(t.path)) {
    case FileLock::Result::locked: break;
    case FileLock::Result::busy: return fail(E4::lock, t.file_name);
    case FileLock::Result::failed: return fail(E4::open, t.file_name + ": " + std::strerror(errno));
  }
  t.file.map_reads_and_appends();
  for (int h : t.indexes) {
    IndexSlot& ix = engine_state().indexes[size_t(h)];
    if (ix.lock.held()) continue;
    switch (ix.lock.acquire(ix.path)) {
      case FileLock::Result::locked: break;
      case FileLock::Result::busy: return fail(E4::lock, ix.name);
      case FileLock::Result::failed: return fail(E4::open, ix.name + ": " + std::strerror(errno));
    }
  }
  return r4success;
}

int open_table(const char* name, bool lock) {
  ensure_started();
  auto& s = engine_state();
  if (!name || !*name) return fail(E4::open, "(no table name)");
  std::string shown;
  FileId id;
  const std::string path = find_file(name, ".DBF", &shown, &id);
  if (path.empty()) return fail(E4::open, not_found_detail(name, ".DBF"));
  // Open already: under the name just found (the programs open their tables
  // again and again by name, and this asks nothing of the disk), or under
  // another name of the same file.
  int open_as = -1;
  for (size_t h = 0; h < s.tables.size() && open_as < 0; ++h)
    if (s.tables[h].in_use && s.tables[h].path == path) open_as = int(h);
  if (open_as < 0) {
    std::vector<std::string_view> open_paths;
    for (const TableSlot& t : s.tables) open_paths.push_back(t.in_use ? std::string_view(t.path) : "");
    open_as = same_file_among(id, open_paths);
  }
  if (open_as >= 0) {
    TableSlot& open = s.tables[size_t(open_as)];
    if (lock && !open.lock.held() && lock_open_table(open) < 0) return r4error;
    s.selected = open_as;
    return open_as;
  }
  const auto open_count =
      std::count_if(s.tables.begin(), s.tables.end(), [](const TableSlot& t) { return t.in_use; });
  if (open_count >= s.max_tables) return fail(E4::capacity, shown);

  TableSlot t;
  t.name = shown.substr(0, shown.size() - 4);
  t.file_name = shown;
  t.path = path;
  if (!t.file.open(path)) return fail(E4::open, shown + ": " + std::strerror(errno));
  // Lock before reading anything: another program may be writing the file.
  if (lock) {
    switch (t.lock.acquire(path)) {
      case FileLock::Result::locked: break;
      case FileLock::Result::busy: return fail(E4::lock, shown);
      case FileLock::Result::failed: return fail(E4::open, shown + ": " + std::strerror(errno));
    }
  }
  const int64_t size = t.file.size();
  if (size < 0) return fail(E4::read, shown);
  // The first block holds the header of any table of a few dozen fields:
  // read the rest only when the header's length says there is more.
  std::vector<uint8_t> head(std::min<uint64_t>(uint64_t(size), kHeaderFirstRead));
  if (!t.file.read_at(0, head)) return fail(E4::read, shown);
  // The header's length stands in bytes 8-9.
  if (const size_t length = head.size() >= 10 ? size_t(head[8] | head[9] << 8) : 0; length > head.size()) {
    const size_t first = head.size();
    head.resize(std::min<uint64_t>(uint64_t(size), kHeaderReadLimit));
    if (!t.file.read_at(first, std::span(head).subspan(first))) return fail(E4::read, shown);
  }
  if (auto bad = dbf_parse_header(head, uint64_t(size), &t.header); !bad.empty())
    return fail(E4::data_corrupt, shown + ": " + bad);
  int ended = r4success;
  if (end_group_left_open(t, head.size() > kDbfGroupFlagOffset && head[kDbfGroupFlagOffset] == 1, &ended)) {
    if (ended < 0) return r4error;
  } else if (check_tail(t) < 0) {
    return r4error;
  }
  if (t.file.writable()) t.head_map.map(t.file.fd());
  // Held locked, the file cannot be cut short by another program: records are
  // read through a mapping.
  if (t.lock.held()) t.file.map_reads_and_appends();
  t.quick = quick_fields(t.header.fields);
  t.owned.assign(t.header.record_length, ' ');
  t.stored = t.owned;
  t.in_use = true;

  size_t handle = 0;
  while (handle < s.tables.size() && s.tables[handle].in_use) ++handle;
  if (handle == s.tables.size()) s.tables.emplace_back();
  s.tables[handle] = std::move(t);
  TableSlot& slot = s.tables[handle];
  if (slot.count() > 0) {
    if (read_record(slot, 1) < 0) {
      s.tables[handle] = TableSlot{};
      return r4error;
    }
  } else {
    go_past_end(slot);
  }
  s.selected = int(handle);
  return int(handle);
}

}  // namespace
}  // namespace engine

using namespace engine;

int d4open_table(const char* name) { return open_table(name, true); }
int d4open_table_unlocked(const char* name) { return open_table(name, false); }

int d4create_table(const char* name, const std::vector<d4field_def>& defs) {
  ensure_started();
  if (!name || !*name) return fail(E4::create, "(no table name)");
  std::string shown;
  std::string path = find_file(name, ".DBF", &shown);
  if (!path.empty()) return fail(E4::create, shown + ": file exists");
  path = folder_part(name) + shown;

  DbfHeader h;
  for (const auto& d : defs) {
    FieldDesc f;
    f.name = d.name;
    f.type = char(std::toupper(static_cast<unsigned char>(d.type)));
    f.width = d.width;
    f.decimals = d.decimals;
    h.fields.push_back(std::move(f));
  }
  if (auto bad = dbf_layout_fields(&h.fields, &h.record_length); !bad.empty())
    return fail(E4::create, shown + ": " + bad);
  h.header_length = uint16_t(kDbfPrefixSize + kDbfDescriptorSize * h.fields.size() + 1);
  const ClockReading now = clock_now();
  h.year = now.year;
  h.month = now.month;
  h.day = now.day;
  std::vector<uint8_t> bytes = dbf_encode_header(h);
  bytes.push_back(kDbfEofMark);

  DbfFile file;
  if (!file.create(path, false)) return fail(E4::create, shown + ": " + std::strerror(errno));
  if (!file.write_at(0, bytes) || !file.sync() || !dbf_sync_folder(path)) {
    file.close();
    std::filesystem::remove(path);
    return fail(E4::write, shown);
  }
  return r4success;
}
