// Queued appends going into the tree where it stands, a parent of leaves at
// a time: the queued entries, sorted, are taken in turn; one descent finds
// the leaf of the first, and every following entry below the separator to
// the right of its parent's path goes under that parent too (an entry equal
// to the separator is left for a descent of its own, where its record
// decides). The run of the parent's leaves from the first one's leaf to the
// last one's (cut where leaves that take nothing lie between) is taken apart, and its entries and the new ones, merged, fill
// as many leaves as they need, each full but the last, in the run's blocks
// first. The parent takes them in place of the run, and a parent that
// overflows splits the same way, full blocks first, up to a new root. Each
// run is one change (ndx_file.cpp): its blocks are written back with the
// others, and each leaf is changed once.
#include <algorithm>
#include <cstring>

#include "engine/ndx_impl.h"

namespace engine {
namespace {

using Key = std::span<const uint8_t>;

// How many children each block of an interior level gets: full blocks of
// `fan`, the last never left with a single child.
std::vector<size_t> interior_sizes(size_t children, size_t fan) {
  std::vector<size_t> sizes(children / fan, fan);
  if (const size_t rest = children % fan) sizes.push_back(rest);
  if (sizes.size() > 1 && sizes.back() == 1) {
    --sizes[sizes.size() - 2];
    ++sizes.back();
  }
  return sizes;
}

// An interior node of children and the keys between them, cut into blocks
// of `sizes` children: the pieces, and the keys left between them.
std::vector<NdxNode> cut_interior(const NdxNode& whole, const std::vector<size_t>& sizes, size_t k,
                                  std::vector<uint8_t>* between) {
  std::vector<NdxNode> pieces;
  size_t from = 0;
  for (size_t p = 0; p < sizes.size(); ++p) {
    NdxNode piece;
    piece.leaf = false;
    piece.children.assign(whole.children.begin() + std::ptrdiff_t(from),
                          whole.children.begin() + std::ptrdiff_t(from + sizes[p]));
    piece.keys.assign(whole.keys.begin() + std::ptrdiff_t(from * k),
                      whole.keys.begin() + std::ptrdiff_t((from + sizes[p] - 1) * k));
    from += sizes[p];
    if (p + 1 < sizes.size()) {
      const auto key = whole.keys.begin() + std::ptrdiff_t((from - 1) * k);
      between->insert(between->end(), key, key + std::ptrdiff_t(k));
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace

NdxStatus NdxFile::merge_in_place(const std::vector<uint8_t>& keys, const std::vector<uint32_t>& records) {
  Impl& im = *impl_;
  const size_t k = im.key_length();
  const size_t most = im.header.keys_per_block;
  const size_t m = records.size();
  auto queued_key = [&](size_t i) { return Key(keys.data() + i * k, k); };
  auto queued_record = [&](size_t i) { return records[i]; };
  im.forget_leaf_hints();
  struct Uncached {
    bool& flag;
    explicit Uncached(bool& f) : flag(f) { flag = false; }
    ~Uncached() { flag = true; }
  } uncached(im.cache_changes);
  NdxStatus status;
  std::vector<NdxNodeRef>& nodes = im.change_nodes;
  std::vector<Impl::Step> path;
  NdxNode merged;
  std::vector<uint32_t> run;  // the leaves taken apart, in order
  // Their nodes: as held (cached, or changed and not yet written), else
  // read from the file, each stretch of consecutive blocks in one read.
  std::vector<NdxNodeRef> held;
  std::vector<NdxNode> read;
  std::vector<uint8_t> bytes;
  auto read_run = [&](const std::vector<uint32_t>& blocks, std::vector<NdxNodeRef>* found, NdxStatus* st) {
    found->assign(blocks.size(), nullptr);
    if (read.size() < blocks.size()) read.resize(blocks.size());
    for (size_t r = 0; r < blocks.size(); ++r) {
      if (const NdxNodeRef* hit = im.cache.find(blocks[r])) (*found)[r] = *hit;
      else if (const NdxNodeRef* dirty = im.dirty.find(blocks[r])) (*found)[r] = *dirty;
    }
    std::string why;
    for (size_t r = 0; r < blocks.size();) {
      if ((*found)[r]) {
        ++r;
        continue;
      }
      size_t n = 1;
      while (r + n < blocks.size() && !(*found)[r + n] && blocks[r + n] == blocks[r] + n) ++n;
      if (blocks[r] < 1 || uint64_t(blocks[r]) + n > im.header.block_count) {
        *st = im.corrupt("block " + std::to_string(blocks[r]) + " outside the " +
                         std::to_string(im.header.block_count) + " blocks");
        return false;
      }
      bytes.resize(n * kNdxBlockSize);
      if (!im.file.read(blocks[r], bytes, &why)) {
        *st = im.corrupt(why);
        return false;
      }
      for (size_t j = 0; j < n; ++j) {
        if (!ndx_decode_node(std::span<const uint8_t>(bytes).subspan(j * kNdxBlockSize, kNdxBlockSize), im.header,
                             &read[r + j], &why)) {
          *st = im.corrupt("block " + std::to_string(blocks[r] + j) + ": " + why);
          return false;
        }
      }
      r += n;
    }
    return true;
  };
  for (size_t i = 0; i < m;) {
    uint32_t record = queued_record(i);
    if (!im.descend_to(queued_key(i), &record, &nodes, &status)) return status;
    path = im.cursor;
    // The leaves' parent (none: the root is the only leaf) takes every
    // queued entry below the separator to the right of its path: at the
    // lowest level above it whose step is not to the last child (none: the
    // parent is the last of its level).
    const bool parented = path.size() >= 2;
    const size_t parent_level = parented ? path.size() - 2 : 0;
    std::vector<uint8_t> bound;
    for (size_t level = parent_level; parented && level-- > 0;) {
      const NdxNode& node = *nodes[level];
      if (static_cast<size_t>(path[level].slot) < node.count(k)) {
        const Key separator = node.key(static_cast<size_t>(path[level].slot), k);
        bound.assign(separator.begin(), separator.end());
        break;
      }
    }
    // The run of the parent's leaves they go into, from the leaf of the
    // first on: each next entry joins while the child it goes to (by its
    // key alone: the first whose separator is not below it) lies within one
    // leaf of the run's end. A leaf that takes nothing is taken apart only
    // between two that do (their entries then fill fewer leaves); past that
    // the next entry starts a run of its own.
    const size_t first_slot = parented ? static_cast<size_t>(path[parent_level].slot) : 0;
    size_t last_slot = first_slot;
    size_t end = i + 1;
    if (parented) {
      const NdxNode& parent = *nodes[parent_level];
      const size_t n = parent.count(k);
      auto slot_where = [&](Key key, bool above) {  // first separator >= key, or > key
        size_t lo = 0, hi = n;
        while (lo < hi) {
          const size_t mid = (lo + hi) / 2;
          const int c = im.compare_keys(parent.key(mid, k), key);
          if (c < 0 || (above && c == 0)) lo = mid + 1;
          else hi = mid;
        }
        return lo;
      };
      for (; end < m && (bound.empty() || im.compare_keys(queued_key(end), bound) < 0); ++end) {
        // A key taken already (past the first entry) goes where the one
        // before it went.
        if (end > i + 1 && im.compare_keys(queued_key(end), queued_key(end - 1)) == 0) continue;
        const size_t low = slot_where(queued_key(end), false), high = slot_where(queued_key(end), true);
        // A key that separators equal may go to any child from the first of
        // them to the one after the last: its record decides, and the next
        // descent finds which, unless the run reaches that far already.
        if ((low == high ? low : high) > last_slot + 2) break;
        last_slot = std::max(last_slot, high);
      }
      run.assign(parent.children.begin() + std::ptrdiff_t(first_slot),
                 parent.children.begin() + std::ptrdiff_t(last_slot + 1));
    } else {
      end = m;
      run.assign(1, path.back().block);
    }

    // Their entries and the new ones, in order.
    if (!read_run(run, &held, &status)) return status;
    size_t total = end - i;
    for (size_t r = 0; r < run.size(); ++r) total += (held[r] ? held[r].get() : &read[r])->records.size();
    merged.keys.resize(total * k);
    merged.records.resize(total);
    size_t out = 0;
    auto put = [&](const uint8_t* key, uint32_t rec) {
      std::memcpy(merged.keys.data() + out * k, key, k);
      merged.records[out++] = rec;
    };
    size_t q = i;
    for (size_t r = 0; r < run.size(); ++r) {
      const NdxNode* leaf = held[r] ? held[r].get() : &read[r];
      if (!leaf->leaf) return im.corrupt("block " + std::to_string(run[r]) + ": not a leaf at the level of the leaves");
      const size_t n = leaf->records.size();
      for (size_t old = 0; old < n; ++old) {
        const Key key = leaf->key(old, k);
        const uint32_t rec = leaf->records[old];
        for (; q < end; ++q) {
          const int c = im.compare_entries(queued_key(q), queued_record(q), key, rec);
          if (c > 0) break;
          if (c == 0)
            return im.failure("record " + std::to_string(rec) + " is already in the index under this key");
          put(queued_key(q).data(), queued_record(q));
        }
        put(key.data(), rec);
      }
    }
    for (; q < end; ++q) put(queued_key(q).data(), queued_record(q));

    im.begin_change();
    // Full leaves but the last, in the run's blocks first.
    std::vector<uint32_t> made;      // the new leaves' blocks
    std::vector<uint8_t> between;    // the highest key of each but the last
    for (size_t from = 0; from < total || made.empty(); from += most) {
      const size_t count = std::min(most, total - std::min(total, from));
      NdxNode piece;
      piece.keys.assign(merged.keys.begin() + std::ptrdiff_t(from * k),
                        merged.keys.begin() + std::ptrdiff_t((from + count) * k));
      piece.records.assign(merged.records.begin() + std::ptrdiff_t(from),
                           merged.records.begin() + std::ptrdiff_t(from + count));
      if (from > 0) {
        const auto top = merged.keys.begin() + std::ptrdiff_t((from - 1) * k);
        between.insert(between.end(), top, top + std::ptrdiff_t(k));
      }
      const uint32_t block = made.size() < run.size() ? run[made.size()] : im.allocate();
      made.push_back(block);
      im.stage(block, std::move(piece));
    }
    for (size_t r = made.size(); r < run.size(); ++r) im.release(run[r]);

    // The parent with the new leaves in place of the run; then up the path
    // while a level has new blocks to take.
    std::vector<uint32_t> added;
    size_t level = path.size() - 1;
    if (parented) {
      level = parent_level;
      NdxNode parent = *nodes[parent_level];
      parent.last_insert = -1;
      parent.children.erase(parent.children.begin() + std::ptrdiff_t(first_slot),
                            parent.children.begin() + std::ptrdiff_t(last_slot + 1));
      parent.children.insert(parent.children.begin() + std::ptrdiff_t(first_slot), made.begin(), made.end());
      parent.keys.erase(parent.keys.begin() + std::ptrdiff_t(first_slot * k),
                        parent.keys.begin() + std::ptrdiff_t(last_slot * k));
      parent.keys.insert(parent.keys.begin() + std::ptrdiff_t(first_slot * k), between.begin(), between.end());
      between.clear();
      const uint32_t block = path[parent_level].block;
      if (parent.count(k) <= most) {
        im.stage(block, std::move(parent));
      } else {
        std::vector<NdxNode> pieces =
            cut_interior(parent, interior_sizes(parent.children.size(), most + 1), k, &between);
        for (size_t p = 0; p < pieces.size(); ++p) {
          const uint32_t piece_block = p == 0 ? block : im.allocate();
          if (p > 0) added.push_back(piece_block);
          im.stage(piece_block, std::move(pieces[p]));
        }
      }
    } else {
      added.assign(made.begin() + 1, made.end());
    }
    while (!added.empty()) {
      NdxNode upper;
      upper.leaf = false;
      size_t at = 0;
      uint32_t block = 0;
      if (level == 0) {
        // The root was cut: a new root over its pieces.
        upper.children.push_back(path[0].block);
        block = im.allocate();
        im.header.root = block;
        path[0].block = block;  // should the new root overflow too, the next goes above it
      } else {
        --level;
        upper = *nodes[level];
        upper.last_insert = -1;
        at = static_cast<size_t>(path[level].slot);
        block = path[level].block;
      }
      upper.keys.insert(upper.keys.begin() + std::ptrdiff_t(at * k), between.begin(), between.end());
      upper.children.insert(upper.children.begin() + std::ptrdiff_t(at + 1), added.begin(), added.end());
      added.clear();
      between.clear();
      if (upper.count(k) <= most) {
        im.stage(block, std::move(upper));
        break;
      }
      std::vector<NdxNode> pieces = cut_interior(upper, interior_sizes(upper.children.size(), most + 1), k, &between);
      for (size_t p = 0; p < pieces.size(); ++p) {
        const uint32_t piece_block = p == 0 ? block : im.allocate();
        if (p > 0) added.push_back(piece_block);
        im.stage(piece_block, std::move(pieces[p]));
      }
    }
    status = im.commit();
    if (!status.ok) return status;
    i = end;
  }
  if (im.record_bound != Impl::kNoRecordBound)
    im.record_bound = std::max(im.record_bound, *std::max_element(records.begin(), records.end()));
  return NdxStatus::good();
}

}  // namespace engine
