// Queued appends going into the tree where it stands, a leaf at a time:
// the queued entries, sorted, are taken in turn; one descent finds the leaf
// of the first, and every following entry below the separator to the right
// of that leaf's path goes there too (an entry equal to the separator is
// left for a descent of its own, where its record decides). The leaf's
// entries and its new ones, merged, fill the leaf and as many new leaves as
// they need, each full but the last; the parent takes the new leaves, and a
// parent that overflows splits the same way, full blocks first, up to a new
// root. Each leaf that takes entries is changed once, with its parents, as
// one change (ndx_file.cpp): its blocks are written back with the others.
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
  const std::vector<uint32_t> order = m > 1 ? im.key_order(keys, records) : std::vector<uint32_t>{0};
  auto queued_key = [&](size_t i) { return Key(keys.data() + size_t(order[i]) * k, k); };
  auto queued_record = [&](size_t i) { return records[order[i]]; };
  im.forget_leaf_hints();
  NdxStatus status;
  std::vector<NdxNodeRef>& nodes = im.change_nodes;
  std::vector<Impl::Step> path;
  NdxNode merged;
  for (size_t i = 0; i < m;) {
    uint32_t record = queued_record(i);
    if (!im.descend_to(queued_key(i), &record, &nodes, &status)) return status;
    path = im.cursor;
    // The separator to the right of the leaf: at the lowest level whose
    // step is not to the last child (none: the leaf is the last of all).
    std::vector<uint8_t> bound;
    for (size_t level = path.size() - 1; level-- > 0;) {
      const NdxNode& node = *nodes[level];
      if (static_cast<size_t>(path[level].slot) < node.count(k)) {
        const Key separator = node.key(static_cast<size_t>(path[level].slot), k);
        bound.assign(separator.begin(), separator.end());
        break;
      }
    }
    size_t end = i + 1;
    while (end < m && (bound.empty() || im.compare_keys(queued_key(end), bound) < 0)) ++end;

    // The leaf's entries and the new ones, in order.
    const NdxNode& leaf = *nodes.back();
    const size_t n = leaf.records.size();
    merged.keys.clear();
    merged.records.clear();
    merged.keys.reserve((n + end - i) * k);
    merged.records.reserve(n + end - i);
    size_t old = 0;
    for (size_t q = i; q < end; ++q) {
      const Key key = queued_key(q);
      const uint32_t rec = queued_record(q);
      while (old < n) {
        const int c = im.compare_entries(leaf.key(old, k), leaf.records[old], key, rec);
        if (c > 0) break;
        if (c == 0)
          return im.failure("record " + std::to_string(rec) + " is already in the index under this key");
        merged.keys.insert(merged.keys.end(), leaf.keys.begin() + std::ptrdiff_t(old * k),
                           leaf.keys.begin() + std::ptrdiff_t((old + 1) * k));
        merged.records.push_back(leaf.records[old]);
        ++old;
      }
      merged.keys.insert(merged.keys.end(), key.begin(), key.end());
      merged.records.push_back(rec);
    }
    merged.keys.insert(merged.keys.end(), leaf.keys.begin() + std::ptrdiff_t(old * k), leaf.keys.end());
    merged.records.insert(merged.records.end(), leaf.records.begin() + std::ptrdiff_t(old), leaf.records.end());

    im.begin_change();
    // The leaf and the new leaves after it, full but the last.
    const size_t total = merged.records.size();
    std::vector<uint32_t> added;     // blocks after the one changed, at its level
    std::vector<uint8_t> between;    // the separators before each of them
    for (size_t from = 0; from < total; from += most) {
      const size_t count = std::min(most, total - from);
      NdxNode piece;
      piece.keys.assign(merged.keys.begin() + std::ptrdiff_t(from * k),
                        merged.keys.begin() + std::ptrdiff_t((from + count) * k));
      piece.records.assign(merged.records.begin() + std::ptrdiff_t(from),
                           merged.records.begin() + std::ptrdiff_t(from + count));
      if (from > 0) {
        const auto top = merged.keys.begin() + std::ptrdiff_t((from - 1) * k);
        between.insert(between.end(), top, top + std::ptrdiff_t(k));
      }
      const uint32_t block = from == 0 ? path.back().block : im.allocate();
      if (from > 0) added.push_back(block);
      im.stage(block, std::move(piece));
    }
    // Up the path while a level has new blocks to take.
    size_t level = path.size() - 1;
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
      if (level == 0 && im.header.root == block && path[0].block != block) {
        // A new root that overflowed at once: another level above it.
        path[0].block = block;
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
