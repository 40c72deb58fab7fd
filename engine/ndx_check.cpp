// The checker: walks every block reachable from the root once and tests
// what the rest of the code relies on. Blocks cut out of the tree by
// removals may lie unreachable in the file; that is allowed.
//
//  - every child number lies inside the file and is reached only once;
//  - all leaves stand at one depth, no deeper than the depth limit;
//  - an interior block has at least one key (readers of the format lose
//    the only child of a keyless block);
//  - no record number is 0;
//  - entries rise strictly by (key, record), and in a unique index by key;
//  - every key under child i lies between separators i - 1 and i.
#include <optional>

#include <algorithm>

#include "engine/ndx_impl.h"

namespace engine {

struct NdxFile::Impl::Walk {
  NdxFile::Impl& im;
  std::vector<bool> seen;
  int leaf_depth = -1;
  bool have_last = false;
  NdxKey last_key;
  uint32_t last_record = 0;
  const NdxEntryVisitor* each;

  NdxStatus visit(uint32_t block, int depth, std::optional<std::span<const uint8_t>> low,
                  std::optional<std::span<const uint8_t>> high) {
    const std::string where = "block " + std::to_string(block);
    if (depth >= kNdxMaxDepth) return im.corrupt("the tree is deeper than " + std::to_string(kNdxMaxDepth) + " levels");
    if (block < 1 || block >= seen.size()) return im.corrupt(where + " outside the file");
    if (seen[block]) return im.corrupt(where + " is reached twice");
    seen[block] = true;
    NdxStatus status;
    NdxNodeRef node = im.load(block, &status);
    if (!node) return status;
    const size_t k = im.key_length();
    const size_t n = node->count(k);
    for (size_t i = 0; i < n; ++i) {
      const auto key = node->key(i, k);
      if ((low && im.compare_keys(key, *low) < 0) || (high && im.compare_keys(key, *high) > 0)) {
        return im.corrupt(where + ": key " + std::to_string(i) + " lies outside the range of its parent");
      }
    }
    if (node->leaf) {
      if (leaf_depth < 0) leaf_depth = depth;
      if (leaf_depth != depth) return im.corrupt(where + ": leaves at different depths");
      if (n == 0 && depth > 0) return im.corrupt(where + ": an empty leaf below the root");
      for (size_t i = 0; i < n; ++i) {
        const auto key = node->key(i, k);
        const uint32_t record = node->records[i];
        if (record == 0) return im.corrupt(where + ": record number 0");
        if (have_last) {
          const int c = im.compare_keys(last_key, key);
          if (c > 0 || (c == 0 && (im.header.unique || last_record >= record))) {
            return im.corrupt(where + ": entries out of order at record " + std::to_string(record));
          }
        }
        last_key.assign(key.begin(), key.end());
        last_record = record;
        have_last = true;
        if (each && *each) (*each)(last_key, record);
      }
      return NdxStatus::good();
    }
    if (n == 0) return im.corrupt(where + ": an interior block without keys");
    for (size_t i = 1; i < n; ++i) {
      if (im.compare_keys(node->key(i - 1, k), node->key(i, k)) > 0) {
        return im.corrupt(where + ": separators out of order");
      }
    }
    // Keep the node alive while its keys bound the children.
    for (size_t i = 0; i <= n; ++i) {
      std::optional<std::span<const uint8_t>> lo = i == 0 ? low : std::optional(node->key(i - 1, k));
      std::optional<std::span<const uint8_t>> hi = i == n ? high : std::optional(node->key(i, k));
      NdxStatus child = visit(node->children[i], depth + 1, lo, hi);
      if (!child.ok) return child;
    }
    return NdxStatus::good();
  }
};

NdxStatus NdxFile::check(std::vector<std::pair<std::vector<uint8_t>, uint32_t>>* entries) const {
  if (!entries) return check_each({});
  entries->clear();
  return check_each([entries](std::span<const uint8_t> key, uint32_t record) {
    entries->emplace_back(std::vector<uint8_t>(key.begin(), key.end()), record);
  });
}

NdxStatus NdxFile::check_each(const NdxEntryVisitor& visit) const {
  Impl& im = *impl_;
  if (NdxStatus st = apply_queue(); !st.ok) return st;
  uint64_t blocks = 0;
  std::string why;
  if (!im.file.size_in_blocks(&blocks, &why)) return im.failure(why);
  // A header not yet written back is the file's: the write-back grows the
  // file to it.
  if (im.header_dirty) blocks = std::max<uint64_t>(blocks, im.header.block_count);
  if (blocks < im.header.block_count) {
    return im.corrupt("the header counts " + std::to_string(im.header.block_count) + " blocks but the file holds " +
                      std::to_string(blocks));
  }
  Impl::Walk walk{im, std::vector<bool>(im.header.block_count, false), -1, false, {}, 0, &visit};
  return walk.visit(im.header.root, 0, std::nullopt, std::nullopt);
}

}  // namespace engine
