// The engine's state behind the d4/i4/f4 operations: the pools of open tables
// and index files, the selected table, and the helpers that the operation
// files share.
//
// Tables and indexes live in std::vector pools addressed by their handles.
// Callers of the helpers hold a reference into a pool only while nothing can
// open another table or index (an open may grow the pool).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/d4.h"
#include "engine/dbf_file.h"
#include "engine/dbf_header.h"
#include "engine/dbf_header_map.h"
#include "engine/e4error.h"
#include "engine/expr.h"
#include "engine/field_value.h"
#include "engine/file_lock.h"
#include "engine/ndx.h"

namespace engine {

struct IndexSlot {
  bool in_use = false;
  int table = -1;
  std::string name;  // "PLX33.NDX"
  std::string path;
  std::unique_ptr<NdxFile> file;
  Expr expr;
  char key_type = 'C';  // 'C', 'N', 'D'
  int key_length = 0;
  FileLock lock;
  uint32_t locked_replacements = 0;  // the file's replacements when `lock` was taken
  std::vector<uint8_t> key;  // reused for the key of each append
};

// A field as the reads of its value want it, worked out when the table
// opens (quick_fields, table_fields.cpp): the handle's look-up then touches
// one small entry.
struct alignas(32) QuickField {
  // A number short enough to be read as one word: the eight bytes ending at
  // the field's end, laid out as `layout` says (engine/stored_number.h).
  bool word = false;
  stored_number::WordLayout layout;
  uint16_t end = 0;  // one past the field's last byte in the record
  uint8_t width = 0;
  uint8_t decimals = 0;
  char type = 'C';
};
std::vector<QuickField> quick_fields(const std::vector<FieldDesc>& fields);

// The value of field `f` in `record` (a record of its table) as f4as_double
// gives it. kFused as for decimal_quotient. Any text but a number read as
// a word is read out of line, so that the common path needs no stack frame.
double text_value(const uint8_t* record, const QuickField& f);
template <bool kFused>
[[gnu::always_inline]] inline double quick_value(const uint8_t* record, const QuickField& f) {
  double v;
  if (f.word && stored_number::word_value<kFused>(record + f.end, f.layout, f.decimals, &v)) return v;
  return text_value(record, f);
}

struct TableSlot {
  bool in_use = false;
  std::string name;       // "PLAXON3"
  std::string file_name;  // "PLAXON3.DBF", for messages
  std::string path;
  DbfFile file;
  DbfHeaderMap head_map;  // the count and date, rewritten after every append
  FileLock lock;
  DbfHeader header;
  std::vector<QuickField> quick;  // one a field of the header, in its order
  // The record buffer is read through record() and changed through
  // changing(). A read points it at the record where it stands in the
  // file's read mapping (`mapped`), copying nothing; the first change copies
  // the record into `owned`, the buffer's own bytes, and changes those: a
  // change reaches the file only when the buffer is written. Without a
  // mapping (the table not locked) a read copies the record into `owned`.
  std::vector<uint8_t> owned;
  const uint8_t* mapped = nullptr;  // valid until the next read of the file's mapping
  // Record `recno` as it stands in the file, when `stored_kept`. A read leaves
  // the buffer as the file has it and copies nothing; the first change of the
  // buffer keeps the file's bytes here first (keep_stored()).
  std::vector<uint8_t> stored;
  bool stored_kept = true;
  std::vector<uint8_t> append_bytes;  // an appended record with its end mark, reused
  long recno = 1;               // current record; count + 1 past the end
  bool at_end = true;
  bool at_start = true;
  // The buffer holds record `recno` (possibly changed): a change is written
  // before the table moves. A blanked buffer is a new record in the making
  // and is never written over the current one by a move.
  bool attached = false;
  bool refused = false;       // a put was refused: the next write or add retries
  bool date_stamped = false;  // the last-update date has been written this session
  bool unfinished_tail = false;  // bytes past the last record besides the end mark: cut by the next append
  // The file was found as this program left it since the program last
  // waited for a key (see check_unchanged in table_records.cpp).
  bool found_unchanged = false;
  int controlling = -1;
  std::vector<int> indexes;   // in opening order
  int synced_index = -1;      // index whose cursor stands at the current record
  std::vector<d4filter_fn> filters;
  long group_from = -1;       // record count when an append group began (append_group.h); -1 none

  long count() const { return long(header.record_count); }
  // The record buffer as it reads now.
  std::span<const uint8_t> record() const { return {mapped ? mapped : owned.data(), owned.size()}; }
  // Record `recno` as it stands in the file (see `stored`).
  std::span<const uint8_t> file_record() const { return stored_kept ? std::span<const uint8_t>(stored) : record(); }
  // The buffer differs from the record in the file.
  bool changed() const { return stored_kept && owned != stored; }
  // The buffer's bytes in `owned`, no longer pointing into the mapping
  // (before anything that could take the mapping away).
  void own_record() {
    if (mapped) {
      std::copy(mapped, mapped + owned.size(), owned.begin());
      mapped = nullptr;
    }
  }
  // Called before anything changes the buffer.
  void keep_stored() {
    if (!stored_kept) {
      own_record();
      stored = owned;
      stored_kept = true;
    }
  }
  // The buffer's bytes to change: the record as the file holds it is kept
  // first.
  std::span<uint8_t> changing() {
    keep_stored();
    return owned;
  }
  uint64_t offset_of(long n) const {
    return uint64_t(header.header_length) + uint64_t(n - 1) * header.record_length;
  }
};

struct EngineState {
  bool started = false;
  int max_tables = 0;
  int max_indexes = 0;
  long index_blocks = 0;
  long expression_bytes = 0;
  long buffer_bytes = 0;
  std::vector<TableSlot> tables;
  std::vector<IndexSlot> indexes;
  int selected = -1;
  bool closing = false;
  bool flushing = false;
};

// The one state of the engine, made at compile time (so it is there for any
// static constructor or destructor of the program that calls the engine).
extern constinit EngineState the_engine;
inline EngineState& engine_state() { return the_engine; }
// Starts the engine with its default capacities when nothing started it.
void ensure_started();

// Reports an error through the hook and returns r4error.
int fail(E4 error, const std::string& detail);

// The table or index of a handle, or nullptr (nothing reported).
TableSlot* table_at(int handle);
IndexSlot* index_at(int handle);
// The selected table; reports and returns nullptr when there is none.
TableSlot* selected_table();
// The table of a handle, or nullptr, checked against the pool by its bytes
// (no division by a slot's size), for the operations that run once a record.
inline TableSlot* table_in_pool(size_t handle) {
  EngineState& s = engine_state();
  const auto pool_bytes = size_t(reinterpret_cast<const char*>(std::to_address(s.tables.end())) -
                                 reinterpret_cast<const char*>(s.tables.data()));
  if (handle > pool_bytes || handle * sizeof(TableSlot) >= pool_bytes) return nullptr;
  TableSlot& t = s.tables.data()[handle];
  return t.in_use ? &t : nullptr;
}
// selected_table(), without a call when a table is selected.
inline TableSlot* selected_quickly() {
  if (TableSlot* t = table_in_pool(size_t(engine_state().selected))) return t;
  return selected_table();
}

// ---- records (table_records.cpp) ----------------------------------------
// Reads record n into the buffer and makes it current. 0 or r4error.
int read_record(TableSlot& t, long n);
// Stands past the last record with a blank buffer.
void go_past_end(TableSlot& t);
void blank_buffer(TableSlot& t);
// Writes a changed, attached buffer over its record before the table moves.
int write_pending(TableSlot& t);
// The same, without a call when the buffer has not changed since its read.
inline int flush_pending(TableSlot& t) { return t.stored_kept ? write_pending(t) : r4success; }
// Writes the buffer over record t.recno and updates the changed keys.
int write_current(TableSlot& t);
// Appends the buffer as a new record and adds its keys.
int append_buffer(TableSlot& t);
// Writes the record count (and, first time, the date) into the header.
int write_header_count(TableSlot& t);
// Sets or clears the header's group flag (kDbfGroupFlagOffset).
int write_group_flag(TableSlot& t, bool open);
// Ends an open group of appends, keeping its records (append_group.cpp).
int commit_group(TableSlot& t);

// ---- indexes (table_index.cpp) -------------------------------------------
// The encoded key of `record` in index `ix`: into `out` (key length bytes,
// 8 for numeric and date keys), or as a new vector.
void index_key_into(const IndexSlot& ix, std::span<const uint8_t> record, std::span<uint8_t> out);
std::vector<uint8_t> index_key(const IndexSlot& ix, std::span<const uint8_t> record);
// Index maintenance for a record changed from `before` to `after`.
int update_keys(TableSlot& t, long recno, std::span<const uint8_t> before,
                std::span<const uint8_t> after);
int insert_keys(TableSlot& t, long recno, std::span<const uint8_t> record);
// Rebuilds one index from every record of its table.
int rebuild_index(int handle);
// Rebuilds every index of table `table`, their new files sent to the disk
// together and put in place together (each index is its old tree or its
// new one whenever the program stops).
int rebuild_indexes(int table);
// Writes the dirty blocks of every index of `t`; reports a failure.
int flush_indexes(const TableSlot& t);
// Syncs every index of `t` written since its last sync; reports a failure.
int sync_indexes(const TableSlot& t);
// Closes every index of table `table` (flushing them).
int close_indexes(int table);
// Opens NAME.NDX at `path` for table `table`; returns its handle.
int open_index(int table, const std::string& path, bool lock);
// The index that moves and finds use: the controlling one, else the first.
int ordering_index(const TableSlot& t);
// Makes the cursor of index `ix` stand at the current record and returns its
// record number. When the record is missing from the index (it is out of
// date) the cursor stands where its key would be, and the record there is
// returned instead (0 past the last key).
uint32_t sync_cursor(TableSlot& t, int ix);
// Checks a record number that an index returned; reports a bad one.
bool index_record_ok(const TableSlot& t, const IndexSlot& ix, uint32_t recno);
// Reports a cursor error of the index, if any; true when there was none.
bool index_cursor_ok(IndexSlot& ix);

// ---- files ---------------------------------------------------------------
// Which file a name stands for: its device and its number there.
struct FileId {
  uint64_t device = 0, inode = 0;
  bool operator==(const FileId&) const = default;
};
// Finds NAME.EXT for `name` (which may carry a folder and an extension),
// case-insensitively in its folder. Empty when there is no such file; *shown
// gets the upper-case file name for messages either way, and *id (when
// given) the file found.
std::string find_file(const std::string& name, const std::string& ext, std::string* shown,
                      FileId* id = nullptr);
// For the error when find_file found nothing: the upper-case file name, and
// what stands under the name instead of a file, if anything ("PLAXON3.DBF:
// a directory stands under the name, not a file").
std::string not_found_detail(const std::string& name, const std::string& ext);
// Which of `paths` names the file `wanted` now (another spelling of its
// name, a link): its place in `paths`, or -1. Each path is looked at on disk
// once; an empty one is passed over.
int same_file_among(const FileId& wanted, const std::vector<std::string_view>& paths);
std::string upper(std::string s);
// The folder of a path, with its slash ("" for the current folder).
std::string folder_part(const std::string& path);

// Text results handed out by the engine: a small ring of buffers, so that a
// few results in one expression stay valid.
const char* hold_text(std::string_view text);

}  // namespace engine
