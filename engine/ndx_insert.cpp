// Adding an entry: find its leaf, put it in order, and split full blocks on
// the way back up. A split keeps the lower half in the old block and puts
// the upper half in a new one; the separator between them (the highest key
// of the lower half) goes up into the parent, and a split root makes a new
// root above it.
//
// An entry added past the end of the whole index (the common case of
// appending records with rising keys) splits unevenly, leaving the full
// block full, so that an index built by appends is nearly as compact as a
// rebuilt one. So does an entry that follows the last one added to its leaf
// (rising entries into the middle of the index): the split comes right after
// it.
//
// An append (a record above every record of the index) is only queued here;
// the queue goes into the tree later, all at once (ndx_append_queue.cpp).
// insert_one() is the insert proper. An append that does go in one entry at
// a time mostly finds its leaf from the append hints (ndx_append_hints.h)
// without a descent, and a full leaf whose parent has room splits where both
// stand.
#include <algorithm>
#include <cstring>

#include "engine/ndx_impl.h"

namespace engine {
namespace {

using Iter = std::vector<uint8_t>::iterator;

Iter key_at(NdxNode& node, size_t i, size_t k) { return node.keys.begin() + static_cast<std::ptrdiff_t>(i * k); }

// A leaf that takes entries where it stands gets room for a full block at
// once, rather than growing a step at a time with each entry.
void make_room(NdxNode& leaf, size_t most, size_t k) {
  if (leaf.keys.capacity() < most * k) leaf.keys.reserve(most * k);
  if (leaf.records.capacity() < most) leaf.records.reserve(most);
}

// Puts (key, record) into a leaf at entry `at`, the entries from there on
// moving up one.
void put_entry(NdxNode& leaf, size_t at, std::span<const uint8_t> key, uint32_t record) {
  const size_t k = key.size();
  const size_t n = leaf.records.size();
  leaf.keys.resize((n + 1) * k);
  uint8_t* keys = leaf.keys.data();
  std::memmove(keys + (at + 1) * k, keys + at * k, (n - at) * k);
  std::memcpy(keys + at * k, key.data(), k);
  leaf.records.push_back(0);
  uint32_t* records = leaf.records.data();
  std::memmove(records + at + 1, records + at, (n - at) * sizeof(uint32_t));
  records[at] = record;
}

}  // namespace

// Remembers the leaf at the end of `path` for appends of `key`, with the
// interval of keys its path takes: the separators either side of the path.
void NdxFile::Impl::remember_append_leaf(std::span<const uint8_t> key, const std::vector<NdxNodeRef>& nodes,
                                         const std::vector<Step>& path, uint32_t leaf,
                                         std::span<const uint8_t> low, std::span<const uint8_t> high) {
  Impl& im = *this;
  const size_t k = im.key_length();
  for (size_t level = 0; level + 1 < path.size(); ++level) {
    const NdxNode& node = *nodes[level];
    const size_t slot = static_cast<size_t>(path[level].slot);
    if (slot > 0) {
      const auto separator = node.key(slot - 1, k);
      if (low.empty() || im.compare_keys(separator, low) > 0) low = separator;
    }
    if (slot < node.count(k)) {
      const auto separator = node.key(slot, k);
      if (high.empty() || im.compare_keys(separator, high) < 0) high = separator;
    }
  }
  im.append_hints.remember(key, leaf, low, high);
}

NdxStatus NdxFile::insert(std::span<const uint8_t> key_in, uint32_t record) {
  Impl& im = *impl_;
  if (im.damaged) return im.refuse_change();
  if (im.file.read_only()) return im.failure("the file is read-only");
  if (record == 0) return im.failure("record number 0 cannot be indexed");
  if (!im.header.unique && !im.applying) {
    if (im.record_bound == Impl::kNoRecordBound) im.find_record_bound();
    if (im.record_bound != Impl::kNoRecordBound && record > im.top_record()) return queue(key_in, record);
  }
  if (NdxStatus st = apply_queue(); !st.ok) return st;
  return insert_one(key_in, record);
}

NdxStatus NdxFile::append(std::span<const uint8_t> key_in, uint32_t record) {
  Impl& im = *impl_;
  if (im.damaged) return im.refuse_change();
  if (im.file.read_only()) return im.failure("the file is read-only");
  if (record == 0) return im.failure("record number 0 cannot be indexed");
  const bool rising = im.queued_records.empty() ? record > im.record_bound || im.record_bound == Impl::kNoRecordBound
                                                : record > im.queued_records.back();
  if (!im.header.unique && !im.applying && rising) return queue(key_in, record);
  return insert(key_in, record);
}

NdxStatus NdxFile::queue(std::span<const uint8_t> key_in, uint32_t record) {
  // The cursor belongs on the entry, when next it is used.
  Impl& im = *impl_;
  NdxStatus status;
  NdxKey& key = im.change_key;
  if (!im.normalize(key_in, &key, &status)) return status;
  im.queued_keys.insert(im.queued_keys.end(), key.begin(), key.end());
  im.queued_records.push_back(record);
  im.cursor.clear();
  im.off = Impl::Off::none;
  im.seek_later = true;
  im.later_key.assign(key.begin(), key.end());
  im.later_record = record;
  if (im.queued_keys.size() + im.queued_records.size() * sizeof(uint32_t) >= kNdxQueueBytes) return apply_queue();
  return NdxStatus::good();
}

NdxStatus NdxFile::insert_one(std::span<const uint8_t> key_in, uint32_t record) {
  Impl& im = *impl_;
  NdxStatus status;
  if (im.damaged) return im.refuse_change();
  if (im.file.read_only()) return im.failure("the file is read-only");
  if (record == 0) return im.failure("record number 0 cannot be indexed");
  NdxKey& key = im.change_key;
  if (!im.normalize(key_in, &key, &status)) return status;
  const size_t k = im.key_length();
  const size_t most = im.header.keys_per_block;

  if (im.header.unique) {
    // A unique index keeps the first record of each key and ignores the rest.
    bool exact = false;
    const NdxStatus earlier = take_error();  // the caller's to read, kept
    seek(key, &exact);
    const NdxStatus seen = take_error();
    im.error = earlier;
    if (!seen.ok) {
      im.damaged = true;
      return seen;
    }
    if (exact) return NdxStatus::good();
  }

  std::vector<NdxNodeRef>& nodes = im.change_nodes;
  auto finish = [&] {
    // The change is made (a failed write-back marks the index damaged); the
    // cursor goes onto the new entry when next it is used, and a damaged
    // block met on the way there is reported by take_error() after that.
    if (im.record_bound != Impl::kNoRecordBound) im.record_bound = std::max(im.record_bound, record);
    im.cursor.clear();
    im.off = Impl::Off::none;
    im.seek_later = true;
    im.later_key.swap(key);  // the key buffer is filled afresh by the next change
    im.later_record = record;
    nodes.clear();
  };
  auto written_back = [&im] { return im.dirty.size() > kNdxDirtyLimit ? im.write_back() : NdxStatus::good(); };

  // An entry above every record of the index (an appended record) goes
  // after every entry of its key, into the leaf its key's interval names.
  if (im.record_bound == Impl::kNoRecordBound) im.find_record_bound();
  const bool appending = im.record_bound != Impl::kNoRecordBound && record > im.record_bound;
  auto compare = [&im](std::span<const uint8_t> a, std::span<const uint8_t> b) { return im.compare_keys(a, b); };
  if (appending) {
    if (const uint32_t block = im.append_hints.find(key, compare)) {
      if (const NdxNodeRef* cached = im.cache.find(block)) {
        const NdxNode& held = **cached;
        const size_t n = held.count(k);
        if (held.leaf && n < most && held.records.size() == n) {
          // After the last entry whose key is not above the key: mostly
          // right after the entry the last insert here made, as entries of
          // one key come in a row.
          size_t lo = 0, hi = n;
          const size_t after_last = static_cast<size_t>(held.last_insert + 1);
          if (held.last_insert >= 0 && after_last <= n && im.compare_keys(held.key(after_last - 1, k), key) <= 0) {
            if (after_last == n || im.compare_keys(held.key(after_last, k), key) > 0) lo = hi = after_last;
            else lo = after_last + 1;
          } else if (held.last_insert >= 0 && after_last <= n) {
            hi = after_last - 1;
          }
          while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (im.compare_keys(held.key(mid, k), key) <= 0) lo = mid + 1;
            else hi = mid;
          }
          const NdxNodeRef ref = *cached;  // counted by change_in_place as the caller's
          if (NdxNode* leaf = im.change_in_place(block, ref)) {
            make_room(*leaf, most, k);
            put_entry(*leaf, lo, key, record);
            leaf->last_insert = static_cast<int>(lo);
            finish();
            return written_back();
          }
        }
      }
    }
  }

  if (!im.descend_to(key, &record, &nodes, &status)) {
    im.reset_cursor();
    im.damaged = true;
    return status;
  }
  std::vector<Impl::Step>& path = im.change_path;
  path = im.cursor;

  const NdxNode& found = *nodes.back();
  const size_t slot = static_cast<size_t>(path.back().slot);
  if (slot < found.count(k) && im.compare_entries(found.key(slot, k), found.records[slot], key, record) == 0) {
    const NdxKey here = key;
    seek_entry(here, record);
    return im.failure("record " + std::to_string(record) + " is already in the index under this key");
  }
  // A leaf with room takes the entry where it stands: nothing after this
  // can fail, so there is nothing to build aside.
  if (found.count(k) < most) {
    if (NdxNode* leaf = im.change_in_place(path.back().block, nodes.back())) {
      make_room(*leaf, most, k);
      put_entry(*leaf, slot, key, record);
      leaf->last_insert = static_cast<int>(slot);
      if (appending) im.remember_append_leaf(key, nodes, path, path.back().block, {}, {});
      finish();
      return written_back();
    }
  }

  bool at_far_right = slot == found.count(k);
  for (size_t level = 0; level + 1 < path.size(); ++level) {
    if (static_cast<size_t>(path[level].slot) + 1 != nodes[level]->children.size()) at_far_right = false;
  }
  // Where a full leaf holding n entries (the new one at `slot` among them)
  // splits: the first `keep` stay.
  const int last_insert = found.last_insert;
  auto leaf_keep = [&](size_t n) {
    size_t keep = at_far_right ? most : (n + 1) / 2;
    // The entry right after the one the last insert put here, in the upper
    // half: entries are coming in rising order into the middle of the
    // index (records appended under a key that recurs, references rising
    // within each series). The split comes right after the new entry, so
    // that the lower block stays full and the next entries go to the front
    // of the upper one.
    if (!at_far_right && last_insert >= 0 && slot == size_t(last_insert) + 1 && slot + 1 < n && slot + 1 > keep)
      keep = slot + 1;
    return keep;
  };

  // A full leaf whose parent has room splits where both stand, when nobody
  // else holds them: nothing after this can fail either.
  if (found.count(k) == most && found.leaf && path.size() >= 2 && nodes[path.size() - 2]->count(k) < most) {
    const size_t up = path.size() - 2;
    NdxNode* leaf = im.change_in_place(path.back().block, nodes.back());
    NdxNode* parent = leaf ? im.change_in_place(path[up].block, nodes[up]) : nullptr;
    if (parent) {
      const uint32_t block = path.back().block;
      im.forget_leaf(block);  // its interval is cut in two
      put_entry(*leaf, slot, key, record);
      const size_t keep = leaf_keep(most + 1);
      NdxNode right;
      make_room(right, most, k);
      right.keys.assign(key_at(*leaf, keep, k), leaf->keys.end());
      right.records.assign(leaf->records.begin() + static_cast<std::ptrdiff_t>(keep), leaf->records.end());
      leaf->keys.resize(keep * k);
      leaf->records.resize(keep);
      leaf->last_insert = slot < keep ? static_cast<int>(slot) : -1;
      right.last_insert = slot >= keep ? static_cast<int>(slot - keep) : -1;
      NdxKey& separator = im.split_key;
      separator.assign(key_at(*leaf, keep - 1, k), leaf->keys.end());
      const uint32_t blocks_before = im.header.block_count;
      const uint32_t right_block = im.allocate();
      if (im.header.block_count != blocks_before) im.header_dirty = true;
      const size_t at = static_cast<size_t>(path[up].slot);
      parent->keys.insert(key_at(*parent, at, k), separator.begin(), separator.end());
      parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(at + 1), right_block);
      NdxNodeRef made = std::make_shared<NdxNode>(std::move(right));
      im.cache.put(right_block, made);
      im.dirty.put(right_block, std::move(made));
      if (appending) {
        const bool went_right = slot >= keep;
        const std::span<const uint8_t> cut(separator);
        im.remember_append_leaf(key, nodes, path, went_right ? right_block : block,
                                went_right ? cut : std::span<const uint8_t>(), went_right ? std::span<const uint8_t>() : cut);
      }
      finish();
      return written_back();
    }
  }

  im.forget_leaf(path.back().block);  // a split below changes its range
  im.begin_change();
  // The leaf, copied with room for the new entry.
  NdxNode leaf;
  leaf.leaf = found.leaf;
  leaf.keys.reserve(size_t(most + 1) * k);
  leaf.keys.assign(found.keys.begin(), found.keys.end());
  leaf.records.reserve(most + 1);
  leaf.records.assign(found.records.begin(), found.records.end());
  leaf.keys.insert(key_at(leaf, slot, k), key.begin(), key.end());
  leaf.records.insert(leaf.records.begin() + static_cast<std::ptrdiff_t>(slot), record);

  // Split upward while a block overflows; each split puts its separator and
  // its new right-hand block into the parent.
  NdxNode current = std::move(leaf);
  size_t level = path.size() - 1;
  // Where the entry ended up, for the next append of its key: the half of
  // the split leaf, either side of the separator between the halves.
  NdxKey leaf_separator;
  bool entry_went_right = false;
  uint32_t entry_leaf = 0;
  while (true) {
    const uint32_t block = path[level].block;
    const size_t n = current.count(k);
    if (n <= most) {
      im.stage(block, std::move(current));
      break;
    }
    NdxNode right;
    right.leaf = current.leaf;
    NdxKey separator;
    if (current.leaf) {
      const size_t keep = leaf_keep(n);
      make_room(right, most, k);
      right.keys.assign(key_at(current, keep, k), current.keys.end());
      right.records.assign(current.records.begin() + static_cast<std::ptrdiff_t>(keep), current.records.end());
      current.keys.resize(keep * k);
      current.records.resize(keep);
      separator.assign(key_at(current, keep - 1, k), key_at(current, keep, k));
      current.last_insert = slot < keep ? static_cast<int>(slot) : -1;
      right.last_insert = slot >= keep ? static_cast<int>(slot - keep) : -1;
      leaf_separator = separator;
      entry_went_right = slot >= keep;
    } else {
      // Keys 0 .. keep-1 stay, key `keep` goes up, the rest move right; at
      // the far right the new block gets one key so it is never keyless.
      const size_t keep = at_far_right ? n - 2 : n / 2;
      separator.assign(key_at(current, keep, k), key_at(current, keep + 1, k));
      right.keys.assign(key_at(current, keep + 1, k), current.keys.end());
      right.children.assign(current.children.begin() + static_cast<std::ptrdiff_t>(keep + 1), current.children.end());
      current.keys.resize(keep * k);
      current.children.resize(keep + 1);
    }
    const uint32_t right_block = im.allocate();
    if (current.leaf) entry_leaf = entry_went_right ? right_block : block;
    im.stage(block, std::move(current));
    im.stage(right_block, std::move(right));

    if (level == 0) {
      NdxNode root;
      root.leaf = false;
      root.keys = separator;
      root.children = {block, right_block};
      const uint32_t root_block = im.allocate();
      im.stage(root_block, std::move(root));
      im.header.root = root_block;
      break;
    }
    --level;
    NdxNode parent = *nodes[level];
    const size_t at = static_cast<size_t>(path[level].slot);
    parent.keys.insert(key_at(parent, at, k), separator.begin(), separator.end());
    parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(at + 1), right_block);
    current = std::move(parent);
  }

  NdxStatus committed = im.commit();
  if (appending && committed.ok && entry_leaf != 0) {
    const std::span<const uint8_t> separator(leaf_separator);
    im.remember_append_leaf(key, nodes, path, entry_leaf, entry_went_right ? separator : std::span<const uint8_t>(),
                            entry_went_right ? std::span<const uint8_t>() : separator);
  }
  finish();
  return committed;
}

}  // namespace engine
