// Keeping a table's index files: opening and closing them, the key of a
// record, and the maintenance that every append and every change does.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "engine/ndx_workers.h"

#include "engine/table_registry.h"

namespace engine {
namespace {

// Records are read this many bytes at a time while an index is rebuilt.
constexpr size_t kRebuildChunk = 1 << 16;
// Records a thread reads keys from at the least.
constexpr size_t kLeastKeysPart = size_t(1) << 16;

int index_fail(const IndexSlot& ix, const NdxStatus& st) {
  return fail(E4::index_corrupt, st.message.empty() ? ix.name : st.message);
}

// A rebuild puts a new file in the index's place (queued appends going in
// may do so too): the lock is then taken on the new file. Costs a compare.
int keep_lock(IndexSlot& ix) {
  if (!ix.lock.held() || ix.file->replacements() == ix.locked_replacements) return r4success;
  ix.locked_replacements = ix.file->replacements();
  if (ix.lock.acquire(ix.path) != FileLock::Result::locked) return fail(E4::lock, ix.name);
  return r4success;
}

// A flush that failed: damage met by appends going into the tree, or a write.
int flush_fail(const NdxStatus& st) { return fail(st.damaged ? E4::index_corrupt : E4::write, st.message); }

std::string base_name(const std::string& path) {
  auto slash = path.rfind('/');
  return upper(slash == std::string::npos ? path : path.substr(slash + 1));
}

// The key of every record of `t` into `keys` (k bytes each, in record
// order), read straight from the file a chunk at a time: a large table in
// parts, a thread each (ndx_workers.h), each with a chunk buffer of its own.
// On a failure, *bad is a record that could not be read.
bool table_keys(const TableSlot& t, const IndexSlot& ix, std::span<uint8_t> keys, size_t* bad) {
  const size_t count = size_t(t.count());
  if (count == 0) return true;
  const size_t k = keys.size() / count;
  const size_t length = t.header.record_length;
  const size_t per_chunk = std::max<size_t>(1, kRebuildChunk / length);
  const int fd = t.file.fd();
  std::vector<size_t> failed(ndx_worker_parts(count, kLeastKeysPart), 0);  // a record number
  ndx_run_parts(failed.size(), count, [&](size_t part, size_t begin, size_t end) {
    std::vector<uint8_t> chunk;
    for (size_t first = begin; first < end && failed[part] == 0; first += per_chunk) {
      const size_t n = std::min(per_chunk, end - first);
      chunk.resize(n * length);
      const uint64_t offset = t.offset_of(long(first + 1));
      for (size_t done = 0; done < chunk.size();) {
        const ssize_t got = ::pread(fd, chunk.data() + done, chunk.size() - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
          failed[part] = first + 1;
          break;
        }
        done += size_t(got);
      }
      if (failed[part] != 0) break;
      for (size_t i = 0; i < n; ++i)
        index_key_into(ix, std::span<const uint8_t>(chunk).subspan(i * length, length), keys.subspan((first + i) * k, k));
    }
  });
  for (const size_t record : failed) {
    if (record != 0) {
      *bad = record;
      return false;
    }
  }
  return true;
}

}  // namespace

void index_key_into(const IndexSlot& ix, std::span<const uint8_t> record, std::span<uint8_t> out) {
  if (ix.expr.field_key(record, out)) return;
  ExprValue v = ix.expr.evaluate(record);
  if (ix.key_type == 'C') {
    std::fill(out.begin(), out.end(), uint8_t(' '));
    std::copy_n(v.text.begin(), std::min(v.text.size(), out.size()), out.begin());
    return;
  }
  const std::vector<uint8_t> number = ndx_number_key(v.number);
  std::copy_n(number.begin(), std::min(number.size(), out.size()), out.begin());
}

std::vector<uint8_t> index_key(const IndexSlot& ix, std::span<const uint8_t> record) {
  std::vector<uint8_t> key(ix.key_type == 'C' ? size_t(ix.key_length) : 8);
  index_key_into(ix, record, key);
  return key;
}

int ordering_index(const TableSlot& t) {
  if (t.controlling >= 0) return t.controlling;
  return t.indexes.empty() ? -1 : t.indexes.front();
}

bool index_record_ok(const TableSlot& t, const IndexSlot& ix, uint32_t recno) {
  if (recno >= 1 && long(recno) <= t.count()) return true;
  fail(E4::index_corrupt, ix.name + ": record number " + std::to_string(recno) + " out of range");
  return false;
}

bool index_cursor_ok(IndexSlot& ix) {
  if (!ix.file->has_error()) return true;
  NdxStatus st = ix.file->take_error();
  if (st.ok) return true;
  index_fail(ix, st);
  return false;
}

uint32_t sync_cursor(TableSlot& t, int handle) {
  const uint32_t current = uint32_t(t.recno);
  if (t.synced_index == handle) return current;
  IndexSlot* ix = index_at(handle);
  if (!ix || t.at_end) return 0;
  const std::vector<uint8_t> key = index_key(*ix, t.file_record());
  t.synced_index = handle;
  if (ix->file->seek_entry(key, current)) return current;
  bool exact = false;
  return ix->file->seek(key, &exact);
}

int update_keys(TableSlot& t, long recno, std::span<const uint8_t> before,
                std::span<const uint8_t> after) {
  int result = r4success;
  for (int h : t.indexes) {
    IndexSlot& ix = engine_state().indexes[size_t(h)];
    const auto old_key = index_key(ix, before);
    const auto new_key = index_key(ix, after);
    if (old_key == new_key) continue;
    t.synced_index = -1;
    if (NdxStatus st = ix.file->remove(old_key, uint32_t(recno)); !st.ok) result = index_fail(ix, st);
    if (NdxStatus st = ix.file->insert(new_key, uint32_t(recno)); !st.ok) result = index_fail(ix, st);
    if (keep_lock(ix) < 0) result = r4error;
  }
  return result;
}

int insert_keys(TableSlot& t, long recno, std::span<const uint8_t> record) {
  int result = r4success;
  t.synced_index = -1;
  for (int h : t.indexes) {
    IndexSlot& ix = engine_state().indexes[size_t(h)];
    ix.key.resize(ix.key_type == 'C' ? size_t(ix.key_length) : 8);
    index_key_into(ix, record, ix.key);
    if (NdxStatus st = ix.file->append(ix.key, uint32_t(recno)); !st.ok) result = index_fail(ix, st);
    if (keep_lock(ix) < 0) result = r4error;
  }
  return result;
}

namespace {

// The open index files of `t` (`dirty_only`: those with changes waiting).
std::vector<NdxFile*> index_files(const TableSlot& t, bool dirty_only) {
  std::vector<NdxFile*> files;
  for (int h : t.indexes) {
    IndexSlot& ix = engine_state().indexes[size_t(h)];
    if (ix.file && (!dirty_only || ix.file->dirty())) files.push_back(ix.file.get());
  }
  return files;
}

// Every index of `t` flushed together (`dirty_only`: those with changes
// waiting; `sync_early`: a sync_indexes() follows), each failure reported.
int flush_files(const TableSlot& t, bool dirty_only, bool sync_early) {
  int result = r4success;
  const std::vector<NdxFile*> files = index_files(t, dirty_only);
  for (const NdxStatus& st : NdxFile::flush_together(files, sync_early))
    if (!st.ok) result = flush_fail(st);
  return result;
}

}  // namespace

int flush_indexes(const TableSlot& t) {
  int result = flush_files(t, true, false);
  for (int h : t.indexes) {
    IndexSlot& ix = engine_state().indexes[size_t(h)];
    // Appends a read put in by a rebuild left nothing dirty, but a new file.
    if (ix.file && keep_lock(ix) < 0) result = r4error;
  }
  return result;
}

int sync_indexes(const TableSlot& t) {
  int result = r4success;
  const std::vector<NdxFile*> files = index_files(t, false);
  for (const NdxStatus& st : NdxFile::sync_together(files))
    if (!st.ok) result = fail(E4::write, st.message);
  return result;
}

namespace {

// Reads the keys of every record for index `handle` and writes its new tree:
// in place at once, or staged for NdxFile::put_in_place().
int make_tree(int handle, bool staged) {
  IndexSlot* ix = index_at(handle);
  if (!ix) return fail(E4::index_missing, "index handle " + std::to_string(handle));
  TableSlot* t = table_at(ix->table);
  if (!t) return fail(E4::internal, ix->name);
  t->synced_index = -1;
  // Keys side by side in one buffer, in record order (so no record numbers
  // are kept): a million records of an 8-byte key take 8 MB here, not a
  // heap block each.
  const size_t k = ix->key_type == 'C' ? size_t(ix->key_length) : 8;
  const size_t count = size_t(t->count());
  std::vector<uint8_t> keys(count * k);
  size_t bad = 0;
  if (!table_keys(*t, *ix, keys, &bad)) return fail(E4::read, t->file_name + " record " + std::to_string(bad));
  NdxStatus st = staged ? ix->file->rebuild_staged(std::move(keys), {}) : ix->file->rebuild_flat(std::move(keys), {});
  if (!st.ok) return index_fail(*ix, st);
  return r4success;
}

// After a rebuild: nothing is dirty, but the lock belongs on the new file.
int settle_rebuilt(IndexSlot& ix) {
  if (NdxStatus st = ix.file->flush(); !st.ok) return index_fail(ix, st);
  return keep_lock(ix);
}

}  // namespace

int rebuild_index(int handle) {
  if (make_tree(handle, false) < 0) return r4error;
  return settle_rebuilt(*index_at(handle));
}

int rebuild_indexes(int table) {
  TableSlot* t = table_at(table);
  if (!t) return r4success;
  const std::vector<int> all = t->indexes;
  int result = r4success;
  std::vector<int> made;
  for (const int h : all) {
    if (make_tree(h, true) < 0) result = r4error;
    else made.push_back(h);
  }
  std::vector<NdxFile*> files;
  for (const int h : made) files.push_back(index_at(h)->file.get());
  const std::vector<NdxStatus> placed = NdxFile::put_in_place(files);
  for (size_t i = 0; i < made.size(); ++i) {
    IndexSlot& ix = *index_at(made[i]);
    if (!placed[i].ok) result = index_fail(ix, placed[i]);
    else if (settle_rebuilt(ix) < 0) result = r4error;
  }
  return result;
}

int close_indexes(int table) {
  TableSlot* t = table_at(table);
  if (!t) return r4success;
  int result = flush_files(*t, false, true);
  if (sync_indexes(*t) < 0) result = r4error;
  for (int h : t->indexes) engine_state().indexes[size_t(h)] = IndexSlot{};
  t->indexes.clear();
  t->controlling = -1;
  t->synced_index = -1;
  return result;
}

int open_index(int table, const std::string& path, bool lock) {
  auto& s = engine_state();
  const std::string shown = base_name(path);
  const auto open_count =
      std::count_if(s.indexes.begin(), s.indexes.end(), [](const IndexSlot& i) { return i.in_use; });
  if (open_count >= s.max_indexes) return fail(E4::capacity, shown);
  TableSlot* t = table_at(table);
  if (!t) return fail(E4::internal, shown);

  IndexSlot ix;
  ix.table = table;
  ix.name = shown;
  ix.path = path;
  if (lock) {
    switch (ix.lock.acquire(path)) {
      case FileLock::Result::locked: break;
      case FileLock::Result::busy: return fail(E4::lock, shown);
      case FileLock::Result::failed: return fail(E4::open, shown + ": " + std::strerror(errno));
    }
  }
  if (NdxStatus st = NdxFile::open(path, &ix.file); !st.ok || !ix.file)
    return fail(E4::index_corrupt, st.message.empty() ? shown : st.message);
  const NdxHeader& h = ix.file->header();
  std::string why;
  if (!ix.expr.compile(h.expression, t->header.fields, &why))
    return fail(E4::expression, shown + ": " + why);
  switch (ix.expr.result_type()) {
    case ExprType::character: ix.key_type = 'C'; break;
    case ExprType::numeric: ix.key_type = 'N'; break;
    case ExprType::date: ix.key_type = 'D'; break;
    case ExprType::logical: return fail(E4::expression, shown + ": logical key");
  }
  if (h.numeric != (ix.key_type != 'C'))
    return fail(E4::expression, shown + ": key type disagrees with the key expression");
  if (h.numeric && h.key_length != 8)
    return fail(E4::index_corrupt, shown + ": bad key length for a numeric key");
  ix.key_length = h.key_length;
  ix.in_use = true;

  size_t handle = 0;
  while (handle < s.indexes.size() && s.indexes[handle].in_use) ++handle;
  if (handle == s.indexes.size()) s.indexes.emplace_back();
  s.indexes[handle] = std::move(ix);
  table_at(table)->indexes.push_back(int(handle));
  return int(handle);
}

}  // namespace engine
