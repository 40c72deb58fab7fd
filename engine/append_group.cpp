// Undoing a group of appends: the entries come out of the indexes first,
// while the records are still there to give their keys, and only then is the
// table cut back. Should the program stop between the two, the table is merely
// longer than some index (books check finds that, books reindex mends it); the
// other way round an index would point past the table's end.
//
// Stopped before the end of a group, the table on disk still counts the
// records it had when the group began: the group's records stand after that
// count, and the header's group flag says that they are an unfinished group
// rather than a header that lies. The next open under the lock cuts them
// away (open_table), so that a group is in the table whole or not at all.
// The commit is the one write of the count; the flag is cleared after it.
#include "engine/append_group.h"

#include <algorithm>
#include <vector>

#include "engine/table_registry.h"

namespace engine {
namespace {

// Takes the entries of records from + 1 .. count out of every index of `t`.
// Returns the indexes where that failed (damaged ones), for a rebuild.
std::vector<int> remove_group_keys(TableSlot& t, long from) {
  std::vector<int> stale;
  std::vector<uint8_t> record(t.header.record_length);
  for (long n = t.count(); n > from; --n) {
    const bool read = t.file.read_at(t.offset_of(n), record);
    for (const int h : t.indexes) {
      IndexSlot* ix = index_at(h);
      if (!ix || !ix->file) continue;
      if (read && ix->file->remove(index_key(*ix, record), uint32_t(n)).ok) continue;
      if (std::find(stale.begin(), stale.end(), h) == stale.end()) stale.push_back(h);
    }
  }
  t.synced_index = -1;
  return stale;
}

// Cuts the table back to `count` records and its end mark.
int cut_table(TableSlot& t, long count) {
  int result = r4success;
  t.header.record_count = uint32_t(count);
  if (write_header_count(t) < 0) result = r4error;
  const uint64_t end = t.offset_of(count + 1);
  const uint8_t eof = kDbfEofMark;
  if (!t.file.truncate(end) || !t.file.write_at(end, std::span(&eof, 1)))
    result = fail(E4::write, t.file_name);
  t.unfinished_tail = false;
  go_past_end(t);
  return result;
}

}  // namespace
}  // namespace engine

using namespace engine;

int engine::commit_group(TableSlot& t) {
  if (t.group_from < 0) return r4success;
  const bool appended = t.count() > t.group_from;
  t.group_from = -1;
  int result = r4success;
  if (appended && write_header_count(t) < 0) result = r4error;
  if (write_group_flag(t, false) < 0) result = r4error;
  return result;
}

int d4group_begin() {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  if (t->group_from >= 0) return r4success;
  // The group is open even when its flag cannot be written: it can still be
  // abandoned by this program.
  t->group_from = t->count();
  return write_group_flag(*t, true);
}

int d4group_commit() {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  return commit_group(*t);
}

int d4group_abandon() {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  const long from = t->group_from;
  t->group_from = -1;
  // A refused put leaves its mark for the next write: the group is over.
  t->refused = false;
  if (from < 0) return r4success;
  if (t->count() <= from) return write_group_flag(*t, false);
  const int table = engine_state().selected;
  const std::vector<int> stale = remove_group_keys(*t, from);
  int result = cut_table(*t, from);
  if (write_group_flag(*t, false) < 0) result = r4error;
  for (const int h : stale)
    if (rebuild_index(h) < 0) result = r4error;
  if (TableSlot* after = table_at(table)) after->synced_index = -1;
  return result;
}
