// The state behind an NdxFile, shared by the files that implement it
// (ndx_file.cpp, ndx_cursor.cpp, ndx_insert.cpp, ndx_remove.cpp,
// ndx_rebuild.cpp, ndx_check.cpp). Private to the engine.
//
// Reading goes through a cache of decoded nodes. A change (insert, remove)
// builds the blocks it alters in `pending`; only when it has succeeded do
// they join `dirty` (and the cache), with the header marked changed when it
// is. A change that meets a damaged block keeps nothing and marks the index
// damaged, so that only a rebuild may write to it again.
//
// Dirty blocks are written back by write_back(): at flush (close, the
// program waiting for a key, before a rebuild) and whenever more than
// kNdxDirtyLimit have gathered. They go in block order, each run of
// consecutive blocks in one write, then the header. Until then the file
// holds the tree as it was at the last write-back.
#pragma once

#include <bit>
#include <memory>
#include <cstdint>
#include <cstring>
#include <utility>
#include <span>
#include <string>
#include <vector>

#include "engine/ndx.h"
#include "engine/ndx_append_hints.h"
#include "engine/ndx_block_file.h"
#include "engine/ndx_dirty_set.h"
#include "engine/ndx_format.h"
#include "engine/ndx_node_cache.h"

namespace engine {

using NdxKey = std::vector<uint8_t>;

// Gives a vector's memory back at once (`v = {}` would only empty it).
template <typename T>
void give_back(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// The folder part of a path ("" for none): files of one folder share a sync
// (ndx_rebuild.cpp).
std::string ndx_folder_of(const std::string& path);

struct NdxFile::Impl {
  struct Step {
    uint32_t block = 0;
    int slot = 0;  // leaf: entry; interior: child
  };
  enum class Off { none, before_first, after_last };

  std::string path;
  NdxBlockFile file;
  NdxHeader header;
  uint64_t file_blocks = 0;  // whole blocks the file holds
  NdxNodeCache cache{8192};
  std::vector<uint32_t> free_blocks;  // cut out of the tree since opening; reused first
  bool damaged = false;
  // No entry of the tree has a higher record number (kNoRecordBound: not
  // known, as after opening a file). Known after create and rebuild, kept by
  // insert, found when first needed after opening (ndx_record_bound.cpp); a
  // remove leaves it an upper bound. An insert of a record above it goes
  // after every entry of its key without looking at them.
  static constexpr uint32_t kNoRecordBound = UINT32_MAX;
  uint32_t record_bound = kNoRecordBound;
  bool record_bound_sought = false;  // tried once since opening: not again
  // Appended entries not yet in the tree (ndx_append_queue.cpp): keys back
  // to back and their records, which rise, above record_bound when it is
  // known (which stays the tree's own until they go in); appends a table
  // vouches for are queued with the bound not known (NdxFile::append).
  std::vector<uint8_t> queued_keys;
  std::vector<uint32_t> queued_records;
  bool applying = false;  // the queue is going into the tree
  uint32_t top_record() const { return queued_records.empty() ? record_bound : queued_records.back(); }
  void drop_queue() {
    queued_keys.clear();
    queued_records.clear();
  }
  // Puts the entries of `keys` (back to back) and `records` in (key,
  // record) order (ndx_rebuild.cpp).
  void sort_queue(std::vector<uint8_t>& keys, std::vector<uint32_t>& records) const;
  // ---- ndx_append_queue.cpp ----
  // Whether the queue (its keys back to back, sorted) goes in with the tree
  // written afresh rather than where it stands.
  bool written_afresh(const std::vector<uint8_t>& keys) const;
  // ---- ndx_merge.cpp ----
  // The blocks of the tree's leaves, in key order (the interior blocks read
  // once each, not kept); false on damage.
  bool leaf_blocks(std::vector<uint32_t>* out, NdxStatus* status);
  // Makes NAME.NDX.NEW afresh for a new tree; false (the index marked as a
  // failed rebuild leaves it) when it cannot be made.
  bool create_new_file(NdxBlockFile* out, std::string* temp, NdxStatus* status);
  // Where appends of each key go (entries above record_bound): see
  // ndx_append_hints.h. A split forgets the leaf it splits; a remove, a
  // rebuild or a change given up forgets them all.
  void forget_leaf_hints() { append_hints.forget_all(); }
  void forget_leaf(uint32_t block) { append_hints.leaf_changed(block); }
  NdxAppendHints append_hints;
  // ---- ndx_insert.cpp ----
  // Remembers `leaf` for appends of `key`, with the interval of keys that
  // `path` (the nodes on it in `nodes`) takes, narrowed by `low` and `high`
  // when given (the separator of a split below the path).
  void remember_append_leaf(std::span<const uint8_t> key, const std::vector<NdxNodeRef>& nodes,
                            const std::vector<Step>& path, uint32_t leaf, std::span<const uint8_t> low,
                            std::span<const uint8_t> high);
  // ---- ndx_record_bound.cpp ----
  // Finds record_bound when it is not known and has not been sought; it
  // stays unknown when a read fails or a change is in progress.
  void find_record_bound();

  // Changes made and not yet written, by block; the header too when set.
  NdxDirtySet dirty;
  bool header_dirty = false;
  // A write-back failed: what is dirty stays for reading, and is tried again
  // only at close (a rebuild starts afresh).
  bool write_failed = false;
  // Why the write that left the index damaged failed ("File too large"):
  // the index on disk may be whole, but what this program holds of it is
  // not there. Empty when damage was met in the file itself.
  std::string failed_write;
  uint32_t replacements = 0;  // new files renamed into the index's place
  bool rename_unsynced = false;  // the folder still to be synced after one
  // A rebuilt tree written beside the index, waiting for put_in_place().
  struct Staged {
    NdxBlockFile file;
    std::string path;  // NAME.NDX.NEW
    NdxHeader header;
    uint32_t record_bound = 0;
  };
  std::unique_ptr<Staged> staged;
  // Makes the rebuilt tree in `file` (now in the index's place) the index's.
  void take_rebuilt(NdxBlockFile file, const NdxHeader& h, uint32_t bound);
  // The index as it was, and a rebuild that failed with `why`: what it held
  // in memory (queued appends among it) is not all in its file.
  NdxStatus rebuild_failed(const std::string& why);

  // The change in progress.
  std::vector<std::pair<uint32_t, NdxNodeRef>> pending;  // a handful of blocks
  std::vector<uint32_t> released;
  NdxHeader header_before;
  std::vector<uint32_t> free_before;
  bool changing = false;

  // The cursor: the path from the root to a leaf entry, or off one end.
  std::vector<Step> cursor;
  Off off = Off::before_first;
  NdxStatus error;
  // After an insert the cursor belongs on the new entry; it is put there
  // only when a cursor operation needs it (bulk appends never do).
  bool seek_later = false;
  NdxKey later_key;
  uint32_t later_record = 0;

  // Buffers reused by every insert and remove.
  NdxKey change_key;
  std::vector<NdxNodeRef> change_nodes;
  std::vector<Step> change_path;
  NdxKey route_key;
  NdxKey split_key;

  // ---- ndx_file.cpp ----
  NdxStatus corrupt(const std::string& what) const;  // "<file>: index damaged: <what>"
  NdxStatus failure(const std::string& what) const;  // "<file>: <what>"
  // The refusal of a change to a damaged index, with the cause.
  NdxStatus refuse_change() const;
  // The node of `block`: from the change in progress, the cache or the file.
  NdxNodeRef load(uint32_t block, NdxStatus* status) {
    // The common case inline: no change in progress and the node cached.
    if (!changing && block >= 1 && block < header.block_count) {
      if (const NdxNodeRef* hit = cache.find(block)) return *hit;
    }
    return load_uncached(block, status);
  }
  NdxNodeRef load_uncached(uint32_t block, NdxStatus* status);
  // The same, but a block read from the file is not kept in the cache (a
  // pass over the whole tree would only fill it).
  NdxNodeRef load_keeping(uint32_t block, bool keep, NdxStatus* status);
  // The same without taking a reference: the node stays valid only until the
  // next load, peek or change (they may evict it), so use it at once.
  const NdxNode* peek(uint32_t block, NdxStatus* status) {
    if (!changing && block >= 1 && block < header.block_count) {
      if (const NdxNodeRef* hit = cache.find(block)) return hit->get();
    }
    return load(block, status).get();  // load keeps what it returns cached or pending
  }
  // Entry `entry` of the leaf right of the cursor's under the same parent,
  // read into the cache if need be; 0 when there is none (for fetching
  // records ahead of a walk across a leaf's end).
  uint32_t record_in_next_leaf(size_t entry);
  size_t key_length() const { return header.key_length; }
  // The order of ndx_compare_keys, with the common cases (two numbers, two
  // keys of one length) inline: the descents of every change run on them.
  int compare_keys(std::span<const uint8_t> a, std::span<const uint8_t> b) const {
    if (header.numeric) {
      if (std::endian::native == std::endian::little && a.size() >= 8 && b.size() >= 8) {
        double x, y;
        std::memcpy(&x, a.data(), 8);
        std::memcpy(&y, b.data(), 8);
        if (x == x && y == y) return x < y ? -1 : x > y ? 1 : 0;  // neither is a NaN
      }
    } else if (a.size() == b.size()) {
      const int c = a.empty() ? 0 : std::memcmp(a.data(), b.data(), a.size());
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return ndx_compare_keys(header.numeric, a, b);
  }
  int compare_entries(std::span<const uint8_t> ka, uint32_t ra, std::span<const uint8_t> kb, uint32_t rb) const {
    const int c = compare_keys(ka, kb);
    if (c != 0) return c;
    return ra < rb ? -1 : ra > rb ? 1 : 0;
  }
  // A caller's key in this index's form: character keys blank-padded or cut
  // to the key length; numeric keys must be 8 bytes.
  bool normalize(std::span<const uint8_t> key, NdxKey* out, NdxStatus* status) const;
  // The node of `block` to change where it stands, when nobody but the
  // cache, the dirty set and the caller (who passes its reference) holds it:
  // it is marked dirty (and cached) here. nullptr when others hold it; the
  // caller then builds a changed copy. Only for a change that cannot fail
  // once begun.
  NdxNode* change_in_place(uint32_t block, const NdxNodeRef& node);
  void begin_change();
  void stage(uint32_t block, NdxNode node);
  uint32_t allocate();
  void release(uint32_t block);
  // Ends the change: its blocks become dirty (written back when too many are),
  // and cached too unless `cache_changes` is off (queued appends going in
  // change many blocks that nothing reads again soon).
  NdxStatus commit();
  bool cache_changes = true;
  // Writes every dirty block and the header if changed; a failure marks the
  // index damaged.
  NdxStatus write_back();
  // Drops the change; with `corruption`, also refuses later changes.
  void abandon(bool corruption);

  // ---- ndx_check.cpp ----
  struct Walk;

  // ---- ndx_cursor.cpp ----
  // Walks from `block` down to its first (or last) leaf, appending the steps.
  bool descend_edge(uint32_t block, bool first, NdxStatus* status);
  // From a cursor whose leaf slot may lie past its leaf's end (or before its
  // start), moves to the nearest real entry; returns its record or 0 off the end.
  uint32_t settle_forward(NdxStatus* status);
  uint32_t settle_backward(NdxStatus* status);
  // The highest entry under `block`; false with an error status if damaged,
  // false with a good status if the subtree is empty.
  bool max_entry(uint32_t block, NdxKey* key, uint32_t* record, NdxStatus* status);
  // The child of interior `node` that holds `key` (with `record`, the exact
  // place of (key, record) among equal keys); -1 on damage.
  int route(const NdxNode& node, std::span<const uint8_t> key, const uint32_t* record, NdxStatus* status);
  // Fills `cursor` with the path to where (key[, record]) is or would be put;
  // the leaf slot may equal the leaf's count. `nodes` gets the nodes.
  bool descend_to(std::span<const uint8_t> key, const uint32_t* record, std::vector<NdxNodeRef>* nodes,
                  NdxStatus* status);
  // Lower bound of (key[, record]) as a cursor position; returns the record.
  uint32_t position_at(std::span<const uint8_t> key, const uint32_t* record, NdxStatus* status);
  uint32_t record_here(NdxStatus* status);
  void note(const NdxStatus& status);
  // Puts the cursor on the entry an insert made, if it is still owed.
  void settle_later();
  void reset_cursor() {
    cursor.clear();
    off = Off::before_first;
    seek_later = false;
  }
};

}  // namespace engine
