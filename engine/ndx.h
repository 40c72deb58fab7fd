// A dBASE III .NDX index file: one B-tree of fixed-length keys, each entry
// pointing at a record number.
//
// Keys are handed in already encoded: character keys as their blank-padded
// bytes (key_length of them), numeric and date keys as 8-byte little-endian
// IEEE doubles (dates as day numbers). Entries with equal keys are ordered by
// record number, so that (key, record) is unique and a changed record can find
// its old entry.
//
// A cursor is a path of block numbers and slots. Changes are held back in
// memory until flush() (see insert/remove below); everything else read comes
// from the file or what is held. All failures are returned as a Status with a
// message naming the file; nothing is written to a file whose header failed
// validation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class NdxBlockFile;

struct NdxStatus {
  bool ok = true;
  std::string message;  // names the file and what is wrong
  bool damaged = false;  // the file's tree is damaged (rather than a read or write failing)
  static NdxStatus good() { return {}; }
  static NdxStatus bad(std::string m) { return {false, std::move(m)}; }
  static NdxStatus damage(std::string m) { return {false, std::move(m), true}; }
};

struct NdxHeader {
  uint32_t root = 0;           // block number of the root node
  uint32_t block_count = 0;    // blocks in the file, header included
  uint16_t key_length = 0;     // bytes of one key
  uint16_t keys_per_block = 0;
  bool numeric = false;        // key type: numeric/date (double) vs character
  uint16_t entry_size = 0;     // key length + 8, rounded up to a multiple of 4
  bool unique = false;
  std::string expression;      // the key expression as stored
};

// Changed blocks an index holds back before it writes them without waiting
// for a flush (4 MiB of blocks: a ledger of some 100,000 postings).
constexpr size_t kNdxDirtyLimit = 8192;
// Bytes of queued appends (keys and record numbers) an index holds before it
// puts them into the tree without waiting to be read or flushed.
constexpr size_t kNdxQueueBytes = size_t(2) << 20;

using NdxEntryVisitor = std::function<void(std::span<const uint8_t> key, uint32_t record)>;

class NdxFile {
 public:
  ~NdxFile();
  NdxFile(const NdxFile&) = delete;
  NdxFile& operator=(const NdxFile&) = delete;

  // Creates a new empty index (fails if `path` exists unless `overwrite`).
  static NdxStatus create(const std::string& path, const std::string& expression,
                          bool numeric, int key_length, bool unique,
                          std::unique_ptr<NdxFile>* out, bool overwrite = false);
  // Opens and validates the header (and, cheaply, the root block).
  static NdxStatus open(const std::string& path, std::unique_ptr<NdxFile>* out);

  const NdxHeader& header() const;
  const std::string& path() const;

  // Maintenance. insert/remove keep the tree balanced and the header current.
  // The blocks a change alters are kept (dirty) and written by flush(), by
  // rebuild(), when the index closes, or when many have gathered: until then
  // the file may hold the tree as it was, so after a crash an index can be
  // out of date (a check finds it, a rebuild repairs it). A change that fails
  // keeps nothing. Character keys are blank-padded or cut to the key length;
  // numeric keys must be 8 bytes; record 0 is refused.
  // After insert the cursor stands on the new entry. Inserting an entry that
  // is already there is an error (the cursor then stands on it). In a unique
  // index, a key already present is left with its first record and the
  // insert succeeds without adding anything.
  // After remove the cursor stands on the entry that followed the removed one
  // (past the end if there is none). Removing an entry that is not there is
  // an error, except in a unique index, where it may rightly be absent.
  // Once a change meets a damaged block the index refuses further changes
  // (an error naming the file) until rebuild() succeeds.
  // An appended entry (its record above every record of a non-unique index)
  // waits in a queue, in memory, until the index is next read, changed
  // otherwise, flushed or closed, or until kNdxQueueBytes of them gather;
  // then the queued entries go into the tree together (see
  // ndx_append_queue.cpp). Damage met then is reported by that operation
  // (by take_error() for a cursor operation) and the queued entries are not
  // kept, as any change that fails.
  NdxStatus insert(std::span<const uint8_t> key, uint32_t record);
  // The same for the entry of a record just added after every record of its
  // table: in a sound index its record is above every entry's, so a non-unique
  // index queues it without looking at the tree for its highest record, and
  // the queue goes in by whole comparisons (key and record) all the same.
  // Should the index hold the very entry already (an index left behind by
  // its table), that is reported when the queue goes in.
  NdxStatus append(std::span<const uint8_t> key, uint32_t record);
  NdxStatus remove(std::span<const uint8_t> key, uint32_t record);
  // Replaces the whole tree with these entries (any order; sorted here),
  // written bottom-up with full leaves. Used by reindex and pack. Repeated
  // (key, record) pairs count once; a unique index keeps the lowest record of
  // each key. The file is cut to the new tree; the cursor is reset (before
  // the first entry). Bad entries are refused before anything is written.
  // Dirty blocks are written first, so that the file is a whole tree should
  // the rebuild be cut off.
  NdxStatus rebuild(std::vector<std::pair<std::vector<uint8_t>, uint32_t>> entries);
  // The same from flat buffers: key i is bytes i*key_length .. of `keys`
  // (character keys already blank-padded, numeric keys 8-byte doubles), its
  // record records[i]; with `records` empty, key i is record i + 1 (a whole
  // table in record order). Memory stays near key length + 4 bytes per entry.
  NdxStatus rebuild_flat(std::vector<uint8_t> keys, std::vector<uint32_t> records);
  // Rebuilds of several indexes at once (a reindex, a pack of a table with
  // many): rebuild_staged() writes the new file as rebuild_flat() does and
  // starts sending it to the disk, but leaves it beside the index, which
  // stays as it was (its queued appends dropped: the new tree holds them);
  // put_in_place() then waits until each staged file is on the disk, renames
  // it over its index and syncs their folders once for all. A stop at any
  // moment leaves each index file its whole old tree or its whole new one.
  // Between the two, nothing else may use the staged indexes.
  NdxStatus rebuild_staged(std::vector<uint8_t> keys, std::vector<uint32_t> records);
  // The status of each of `files` (one with nothing staged: good).
  static std::vector<NdxStatus> put_in_place(std::span<NdxFile* const> files);
  // Writes every dirty block, in block order and few writes, then the header
  // if it changed. Costs nothing when nothing is dirty. A failure marks the
  // index damaged (only a rebuild may change it again).
  NdxStatus flush();
  // Waits until what was written to the file is on the disk; costs nothing
  // when nothing was written since the last sync.
  NdxStatus sync();
  // flush() and sync() of several indexes at once (a table's, at close and
  // whenever it is flushed): the queued appends of each go in on a thread of
  // its own when several have many (with `sync_early`, each file synced
  // there as soon as it is written: a sync_together() is to follow), and the
  // files are synced together, each folder once for the new files renamed
  // into it. The status of each.
  static std::vector<NdxStatus> flush_together(std::span<NdxFile* const> files, bool sync_early = false);
  static std::vector<NdxStatus> sync_together(std::span<NdxFile* const> files);
  // True when changes wait for flush() (false again after a failed one:
  // the failure was reported, and only close tries once more); queued
  // appends count.
  bool dirty() const;

  // Cursor. Each returns the record number at the new position, or 0 when the
  // cursor falls off the end (past the last / before the first entry).
  // Off the end the cursor remembers which end: next() past the last stays
  // there and prev() comes back onto the last entry; prev() before the first
  // stays there and next() comes back onto the first. A fresh cursor (after
  // open, create or rebuild) stands before the first entry.
  uint32_t first();
  uint32_t last();
  uint32_t next();
  // The records of as many next() calls as `out` holds, stopping at the end
  // (or where next() would meet a damaged entry, which the next call
  // reports) and after the first record above `most`: how many were given.
  // The rest of a leaf is taken in one go.
  size_t next_records(std::span<uint32_t> out, uint32_t most);
  uint32_t prev();
  // The record `ahead` entries after the cursor when that entry is in the
  // leaf the cursor stands in or the next leaf of the same parent, else 0;
  // moves nothing, and reads nothing but that next leaf, which the walk
  // reads a few steps on anyway (for fetching records ahead of a walk).
  uint32_t record_ahead(int ahead) const;
  // Positions at the first entry whose key is >= `key`; sets *exact when the
  // key there equals `key`. Returns its record number, 0 past the last entry.
  // A short character key is blank-padded first. `exact` may be null.
  uint32_t seek(std::span<const uint8_t> key, bool* exact);
  // Positions exactly at (key, record); false if there is no such entry.
  bool seek_entry(std::span<const uint8_t> key, uint32_t record);
  // The key at the cursor (empty when off the end).
  std::vector<uint8_t> current_key() const;
  // Any read error met by the cursor since the last call (cleared by reading).
  NdxStatus take_error();
  // Whether take_error() has one to give (costs nothing to ask).
  bool has_error() const;
  // How many times a rebuild has put a new file in the index's place: a
  // lock held on the old file must then be taken on the new one.
  uint32_t replacements() const;

  // Walks the whole tree: keys in order, every block reachable once, counts.
  // Fills `entries` with every (key, record) in order.
  NdxStatus check(std::vector<std::pair<std::vector<uint8_t>, uint32_t>>* entries) const;
  // The same walk, handing each (key, record) to `visit` in order instead of
  // keeping them (`visit` may be empty).
  NdxStatus check_each(const NdxEntryVisitor& visit) const;

  // Compares two encoded keys the way this index orders them.
  int compare(std::span<const uint8_t> a, std::span<const uint8_t> b) const;

 private:
  NdxFile();
  // Puts an append into the queue (checked by the caller).
  NdxStatus queue(std::span<const uint8_t> key, uint32_t record);
  // One entry into the tree (insert without the queue).
  NdxStatus insert_one(std::span<const uint8_t> key, uint32_t record);
  // Puts the queued appends into the tree, if any wait. Const because the
  // queued entries are the index's already: only where they are kept changes.
  NdxStatus apply_queue() const;
  // The same from a cursor operation: a failure is kept for take_error().
  void apply_queue_noting() const;
  // Replaces the tree with these entries (rebuild_flat without the queue),
  // in a new file renamed over the index. `synced`: the new file and the
  // folder are synced around the rename (a reindex, a pack); else the next
  // sync of the index covers the file and the rename (queued appends going
  // in); `staged`: the new file is left beside the index for
  // put_in_place(). With `sorted`, the entries are in (key, record) order
  // already, each once.
  enum class Durability { synced, at_next_sync, staged };
  NdxStatus rebuild_tree(std::vector<uint8_t> keys, std::vector<uint32_t> records,
                         Durability durability, bool sorted = false);
  // The rest of a new tree whose leaves are in blocks 1 .. `leaves` of
  // `out` (the new file at `temp`; `tops` the highest key of each leaf):
  // the interior levels, the header, and the file put in the index's place
  // as `durability` says. `why`: a failure met writing the leaves.
  NdxStatus finish_tree(NdxBlockFile out, const std::string& temp, std::vector<uint8_t> tops, size_t leaves,
                        uint32_t record_bound, Durability durability, std::string why);
  // The queued appends merged into the tree as it is read, leaf by leaf,
  // written afresh into a new file (ndx_merge.cpp).
  // The queued entries in (key, record) order.
  NdxStatus merge_queue(const std::vector<uint8_t>& keys, const std::vector<uint32_t>& records);
  // The queued appends put into the tree where it stands, a leaf at a time
  // (ndx_merge_in_place.cpp).
  NdxStatus merge_in_place(const std::vector<uint8_t>& keys, const std::vector<uint32_t>& records);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Encodes a double as an 8-byte little-endian key.
std::vector<uint8_t> ndx_number_key(double value);
double ndx_key_number(std::span<const uint8_t> key);

}  // namespace engine
