// Taking an entry out. A leaf that empties is cut out of its parent. An
// interior block left with a single child (no keys, which readers of the
// format cannot follow) is merged into a neighbour through their parent,
// and the neighbour is split again if that overfills it; a root with a
// single child gives way to that child. Separators above a removed highest
// key are left as they are: they remain upper bounds, which is all the
// format asks of them.
#include "engine/ndx_impl.h"

namespace engine {
namespace {

void erase_key(NdxNode& node, size_t i, size_t k) {
  const auto at = node.keys.begin() + static_cast<std::ptrdiff_t>(i * k);
  node.keys.erase(at, at + static_cast<std::ptrdiff_t>(k));
}

// Drops child `c` with the separator that bounds it (the last child has
// none of its own, so the key before it goes and its left neighbour
// becomes the last child).
void erase_child(NdxNode& node, size_t c, size_t k) {
  const size_t n = node.count(k);
  node.children.erase(node.children.begin() + static_cast<std::ptrdiff_t>(c));
  if (n > 0) erase_key(node, c < n ? c : n - 1, k);
}

}  // namespace

NdxStatus NdxFile::remove(std::span<const uint8_t> key_in, uint32_t record) {
  Impl& im = *impl_;
  NdxStatus status;
  if (im.damaged) return im.refuse_change();
  if (im.file.read_only()) return im.failure("the file is read-only");
  if (NdxStatus st = apply_queue(); !st.ok) return st;
  NdxKey key;
  if (!im.normalize(key_in, &key, &status)) return status;
  const size_t k = im.key_length();
  const size_t most = im.header.keys_per_block;
  im.forget_leaf_hints();  // a remove may cut leaves out or empty them

  std::vector<NdxNodeRef> nodes;
  if (!im.descend_to(key, &record, &nodes, &status)) {
    im.reset_cursor();
    im.damaged = true;
    return status;
  }
  const std::vector<Impl::Step> path = im.cursor;
  NdxNode leaf = *nodes.back();
  const size_t slot = static_cast<size_t>(path.back().slot);
  if (slot >= leaf.count(k) || im.compare_entries(leaf.key(slot, k), leaf.records[slot], key, record) != 0) {
    im.position_at(key, &record, &status);
    // A unique index holds only the first record of a key; the others are
    // rightly absent.
    if (im.header.unique) return NdxStatus::good();
    return im.failure("record " + std::to_string(record) + " is not in the index under this key");
  }

  im.begin_change();
  erase_key(leaf, slot, k);
  leaf.records.erase(leaf.records.begin() + static_cast<std::ptrdiff_t>(slot));

  if (leaf.count(k) > 0 || path.size() == 1) {
    im.stage(path.back().block, std::move(leaf));
  } else {
    im.release(path.back().block);
    size_t level = path.size() - 2;
    NdxNode node = *nodes[level];
    erase_child(node, static_cast<size_t>(path[level].slot), k);
    while (true) {
      const uint32_t block = path[level].block;
      if (node.children.empty()) {
        // Only a damaged or foreign block can get here: one with a child but no keys.
        if (level == 0) {
          im.stage(block, NdxNode{});
          break;
        }
        im.release(block);
        --level;
        node = *nodes[level];
        erase_child(node, static_cast<size_t>(path[level].slot), k);
        continue;
      }
      if (node.count(k) >= 1) {
        im.stage(block, std::move(node));
        break;
      }
      if (level == 0) {
        im.header.root = node.children[0];
        im.release(block);
        break;
      }
      NdxNode parent = *nodes[level - 1];
      const uint32_t parent_block = path[level - 1].block;
      if (parent.children.size() < 2) {
        im.stage(block, std::move(node));
        break;
      }
      const size_t c = static_cast<size_t>(path[level - 1].slot);
      const uint32_t only_child = node.children[0];
      const size_t sib_index = c > 0 ? c - 1 : 0;
      const uint32_t sib_block = parent.children[c > 0 ? c - 1 : 1];
      NdxNodeRef sib_ref = im.load(sib_block, &status);
      if (!sib_ref || sib_ref->leaf) {
        im.abandon(true);
        return sib_ref ? im.corrupt("block " + std::to_string(sib_block) + " is a leaf beside an interior block")
                       : status;
      }
      NdxNode sib = *sib_ref;
      if (c > 0) {
        const auto bound = parent.key(c - 1, k);
        sib.keys.insert(sib.keys.end(), bound.begin(), bound.end());
        sib.children.push_back(only_child);
        erase_key(parent, c - 1, k);
        parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(c));
      } else {
        const auto bound = parent.key(0, k);
        sib.keys.insert(sib.keys.begin(), bound.begin(), bound.end());
        sib.children.insert(sib.children.begin(), only_child);
        erase_key(parent, 0, k);
        parent.children.erase(parent.children.begin());
      }
      im.release(block);
      const size_t n = sib.count(k);
      if (n > most) {
        const size_t keep = n / 2;
        NdxNode right;
        right.leaf = false;
        const auto kb = sib.keys.begin();
        const NdxKey separator(kb + static_cast<std::ptrdiff_t>(keep * k), kb + static_cast<std::ptrdiff_t>((keep + 1) * k));
        right.keys.assign(kb + static_cast<std::ptrdiff_t>((keep + 1) * k), sib.keys.end());
        right.children.assign(sib.children.begin() + static_cast<std::ptrdiff_t>(keep + 1), sib.children.end());
        sib.keys.resize(keep * k);
        sib.children.resize(keep + 1);
        const uint32_t right_block = im.allocate();
        im.stage(sib_block, std::move(sib));
        im.stage(right_block, std::move(right));
        parent.keys.insert(parent.keys.begin() + static_cast<std::ptrdiff_t>(sib_index * k), separator.begin(),
                           separator.end());
        parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(sib_index + 1), right_block);
        im.stage(parent_block, std::move(parent));
        break;
      }
      im.stage(sib_block, std::move(sib));
      node = std::move(parent);
      --level;
    }
  }

  status = im.commit();
  if (!status.ok) return status;
  // The change is made; a damaged block met on the way to the next entry is
  // reported by the next take_error().
  im.position_at(key, &record, &status);
  return NdxStatus::good();
}

}  // namespace engine
