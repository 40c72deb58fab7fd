// Moving through an index: descending to a key, stepping between leaves,
// and the public cursor operations.
//
// The cursor is the path of (block, slot) from the root to a leaf entry. A
// step past a leaf's end climbs to the first ancestor with a child to the
// right and comes down that child's left edge; backward steps mirror it.
#include <algorithm>
#include <utility>

#include "engine/ndx_impl.h"

namespace engine {
namespace {

int count_of(const NdxNode& node, size_t key_length) { return static_cast<int>(node.count(key_length)); }

}  // namespace

void NdxFile::Impl::note(const NdxStatus& status) {
  if (!status.ok && error.ok) error = status;
}

bool NdxFile::Impl::descend_edge(uint32_t block, bool first, NdxStatus* status) {
  while (true) {
    if (cursor.size() >= static_cast<size_t>(kNdxMaxDepth)) {
      *status = corrupt("the tree is deeper than " + std::to_string(kNdxMaxDepth) + " levels");
      return false;
    }
    NdxNodeRef node = load(block, status);
    if (!node) return false;
    if (node->leaf) {
      cursor.push_back({block, first ? 0 : count_of(*node, key_length()) - 1});
      return true;
    }
    const int slot = first ? 0 : static_cast<int>(node->children.size()) - 1;
    cursor.push_back({block, slot});
    block = node->children[static_cast<size_t>(slot)];
  }
}

uint32_t NdxFile::Impl::settle_forward(NdxStatus* status) {
  // Each round goes down a level or up past a subtree; a damaged tree that
  // loops is stopped by the depth limit or, failing that, by this bound.
  uint64_t rounds = (static_cast<uint64_t>(header.block_count) + 2) * 4 * kNdxMaxDepth;
  while (!cursor.empty() && rounds-- > 0) {
    const Step top = cursor.back();
    NdxNodeRef node = load(top.block, status);
    if (!node) break;
    if (!node->leaf) {
      // Only the start of a descent stands on an interior block.
      if (!descend_edge(node->children[static_cast<size_t>(std::max(top.slot, 0))], true, status)) break;
      continue;
    }
    const int n = count_of(*node, key_length());
    if (top.slot < n) {
      const int slot = std::max(top.slot, 0);
      cursor.back().slot = slot;
      if (n == 0) continue;
      const uint32_t record = node->records[static_cast<size_t>(slot)];
      if (record == 0) {
        *status = corrupt("record number 0 in block " + std::to_string(top.block));
        break;
      }
      off = Off::none;
      return record;
    }
    cursor.pop_back();
    while (!cursor.empty()) {
      const Step parent = cursor.back();
      NdxNodeRef up = load(parent.block, status);
      if (!up) break;
      if (parent.slot + 1 < static_cast<int>(up->children.size())) {
        cursor.back().slot = parent.slot + 1;
        descend_edge(up->children[static_cast<size_t>(parent.slot + 1)], true, status);
        break;
      }
      cursor.pop_back();
    }
    if (!status->ok) break;
  }
  if (!status->ok) note(*status);
  if (rounds == 0 && status->ok) note(corrupt("the tree loops"));
  cursor.clear();
  off = Off::after_last;
  return 0;
}

uint32_t NdxFile::Impl::settle_backward(NdxStatus* status) {
  uint64_t rounds = (static_cast<uint64_t>(header.block_count) + 2) * 4 * kNdxMaxDepth;
  while (!cursor.empty() && rounds-- > 0) {
    const Step top = cursor.back();
    NdxNodeRef node = load(top.block, status);
    if (!node) break;
    if (!node->leaf) {
      const int last = static_cast<int>(node->children.size()) - 1;
      if (!descend_edge(node->children[static_cast<size_t>(std::clamp(top.slot, 0, last))], false, status)) break;
      continue;
    }
    const int n = count_of(*node, key_length());
    if (top.slot >= n) {
      cursor.back().slot = n - 1;
      continue;
    }
    if (top.slot >= 0) {
      const uint32_t record = node->records[static_cast<size_t>(top.slot)];
      if (record == 0) {
        *status = corrupt("record number 0 in block " + std::to_string(top.block));
        break;
      }
      off = Off::none;
      return record;
    }
    cursor.pop_back();
    while (!cursor.empty()) {
      const Step parent = cursor.back();
      NdxNodeRef up = load(parent.block, status);
      if (!up) break;
      if (parent.slot > 0) {
        cursor.back().slot = parent.slot - 1;
        descend_edge(up->children[static_cast<size_t>(parent.slot - 1)], false, status);
        break;
      }
      cursor.pop_back();
    }
    if (!status->ok) break;
  }
  if (!status->ok) note(*status);
  if (rounds == 0 && status->ok) note(corrupt("the tree loops"));
  cursor.clear();
  off = Off::before_first;
  return 0;
}

bool NdxFile::Impl::max_entry(uint32_t block, NdxKey* key, uint32_t* record, NdxStatus* status) {
  for (int depth = 0; depth < kNdxMaxDepth; ++depth) {
    const NdxNode* node = peek(block, status);
    if (!node) return false;
    if (node->leaf) {
      const size_t n = node->count(key_length());
      if (n == 0) return false;
      auto k = node->key(n - 1, key_length());
      key->assign(k.begin(), k.end());
      *record = node->records[n - 1];
      return true;
    }
    block = node->children.back();
  }
  *status = corrupt("the tree is deeper than " + std::to_string(kNdxMaxDepth) + " levels");
  return false;
}

int NdxFile::Impl::route(const NdxNode& node, std::span<const uint8_t> key, const uint32_t* record,
                         NdxStatus* status) {
  const size_t k = key_length();
  const int n = count_of(node, k);
  // First separator >= key.
  int lo = 0, hi = n;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (compare_keys(node.key(static_cast<size_t>(mid), k), key) < 0) lo = mid + 1;
    else hi = mid;
  }
  const int first = lo;
  if (!record) return first;
  // No separator equals the key: the child is plain.
  if (first == n || compare_keys(node.key(static_cast<size_t>(first), k), key) != 0) return first;
  // Separators hold keys only, so among the children whose separator equals
  // the key the record decides: the first whose highest entry is not below
  // (key, record).
  hi = n;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (compare_keys(node.key(static_cast<size_t>(mid), k), key) <= 0) lo = mid + 1;
    else hi = mid;
  }
  const int after = lo;
  if (first == after) return first;
  // A record above every record of the tree goes after all the entries of
  // its key: into the child whose separator is above the key (entries equal
  // to the key at its start are lower in record order).
  // (Queued appends going in do not seek a bound not known: the search
  // below finds their child.)
  if (record_bound == kNoRecordBound && !applying) find_record_bound();
  if (record_bound != kNoRecordBound && *record > record_bound) return after;
  // Entries with equal keys are mostly added with rising record numbers,
  // after all the others: try the last candidate before searching.
  NdxKey& top = route_key;
  uint32_t top_record = 0;
  const bool last_any = max_entry(node.children[static_cast<size_t>(after - 1)], &top, &top_record, status);
  if (!status->ok) return -1;
  if (last_any && compare_entries(top, top_record, key, *record) < 0) return after;
  lo = first;
  hi = last_any ? after - 1 : after;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const bool any = max_entry(node.children[static_cast<size_t>(mid)], &top, &top_record, status);
    if (!status->ok) return -1;
    if (any && compare_entries(top, top_record, key, *record) >= 0) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

bool NdxFile::Impl::descend_to(std::span<const uint8_t> key, const uint32_t* record,
                               std::vector<NdxNodeRef>* nodes, NdxStatus* status) {
  seek_later = false;
  cursor.clear();
  nodes->clear();
  uint32_t block = header.root;
  for (int depth = 0; depth < kNdxMaxDepth; ++depth) {
    NdxNodeRef loaded = load(block, status);
    if (!loaded) return false;
    nodes->push_back(std::move(loaded));
    const NdxNode* node = nodes->back().get();  // held by `nodes`
    if (node->leaf) {
      const size_t k = key_length();
      int lo = 0, hi = count_of(*node, k);
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const auto mk = node->key(static_cast<size_t>(mid), k);
        const int c = record ? compare_entries(mk, node->records[static_cast<size_t>(mid)], key, *record)
                             : compare_keys(mk, key);
        if (c < 0) lo = mid + 1;
        else hi = mid;
      }
      cursor.push_back({block, lo});
      return true;
    }
    const int child = route(*node, key, record, status);
    if (child < 0) return false;
    cursor.push_back({block, child});
    block = node->children[static_cast<size_t>(child)];
  }
  *status = corrupt("the tree is deeper than " + std::to_string(kNdxMaxDepth) + " levels");
  return false;
}

uint32_t NdxFile::Impl::position_at(std::span<const uint8_t> key, const uint32_t* record, NdxStatus* status) {
  std::vector<NdxNodeRef> nodes;
  if (!descend_to(key, record, &nodes, status)) {
    note(*status);
    cursor.clear();
    off = Off::after_last;
    return 0;
  }
  return settle_forward(status);
}

uint32_t NdxFile::Impl::record_here(NdxStatus* status) {
  settle_later();
  if (off != Off::none || cursor.empty()) return 0;
  NdxNodeRef node = load(cursor.back().block, status);
  if (!node || !node->leaf) return 0;
  const int slot = cursor.back().slot;
  if (slot < 0 || slot >= count_of(*node, key_length())) return 0;
  return node->records[static_cast<size_t>(slot)];
}

void NdxFile::Impl::settle_later() {
  if (!seek_later) return;
  seek_later = false;
  NdxStatus status;
  const NdxKey key = std::move(later_key);
  const uint32_t record = later_record;
  later_key.clear();
  position_at(key, &record, &status);
}

// ---- public cursor ------------------------------------------------------------

uint32_t NdxFile::first() {
  Impl& im = *impl_;
  apply_queue_noting();
  NdxStatus status;
  im.seek_later = false;
  im.cursor.clear();
  if (!im.descend_edge(im.header.root, true, &status)) {
    im.note(status);
    im.reset_cursor();
    im.off = Impl::Off::after_last;
    return 0;
  }
  return im.settle_forward(&status);
}

uint32_t NdxFile::last() {
  Impl& im = *impl_;
  apply_queue_noting();
  NdxStatus status;
  im.seek_later = false;
  im.cursor.clear();
  if (!im.descend_edge(im.header.root, false, &status)) {
    im.note(status);
    im.reset_cursor();
    return 0;
  }
  return im.settle_backward(&status);
}

uint32_t NdxFile::next() {
  Impl& im = *impl_;
  apply_queue_noting();
  im.settle_later();
  if (im.off == Impl::Off::before_first || (im.off == Impl::Off::none && im.cursor.empty())) return first();
  if (im.off == Impl::Off::after_last) return 0;
  NdxStatus status;
  ++im.cursor.back().slot;
  return im.settle_forward(&status);
}

size_t NdxFile::next_records(std::span<uint32_t> out, uint32_t most) {
  Impl& im = *impl_;
  size_t given = 0;
  while (given < out.size()) {
    const uint32_t r = next();
    if (r == 0) break;
    out[given++] = r;
    if (r > most) break;
    // The leaf's later entries, as next() would step onto them one by one.
    if (im.off != Impl::Off::none || im.cursor.empty()) continue;
    NdxStatus status;
    const NdxNodeRef node = im.load(im.cursor.back().block, &status);
    if (!node || !node->leaf) continue;
    const int n = count_of(*node, im.key_length());
    int slot = im.cursor.back().slot;
    bool past_most = false;
    for (; slot + 1 < n && given < out.size() && !past_most; ++slot) {
      const uint32_t record = node->records[static_cast<size_t>(slot + 1)];
      if (record == 0) break;
      out[given++] = record;
      past_most = record > most;
    }
    im.cursor.back().slot = slot;
    if (past_most) break;
  }
  return given;
}

uint32_t NdxFile::prev() {
  Impl& im = *impl_;
  apply_queue_noting();
  im.settle_later();
  if (im.off == Impl::Off::after_last || (im.off == Impl::Off::none && im.cursor.empty())) return last();
  if (im.off == Impl::Off::before_first) return 0;
  NdxStatus status;
  --im.cursor.back().slot;
  return im.settle_backward(&status);
}

uint32_t NdxFile::seek(std::span<const uint8_t> key, bool* exact) {
  Impl& im = *impl_;
  apply_queue_noting();
  if (exact) *exact = false;
  NdxStatus status;
  NdxKey want;
  if (!im.normalize(key, &want, &status)) {
    im.note(status);
    im.cursor.clear();
    im.off = Impl::Off::after_last;
    return 0;
  }
  const uint32_t record = im.position_at(want, nullptr, &status);
  if (record != 0 && exact) *exact = im.compare_keys(current_key(), want) == 0;
  return record;
}

bool NdxFile::seek_entry(std::span<const uint8_t> key, uint32_t record) {
  Impl& im = *impl_;
  apply_queue_noting();
  NdxStatus status;
  NdxKey want;
  if (!im.normalize(key, &want, &status)) {
    im.note(status);
    im.cursor.clear();
    im.off = Impl::Off::after_last;
    return false;
  }
  const uint32_t found = im.position_at(want, &record, &status);
  return found == record && found != 0 && im.compare_keys(current_key(), want) == 0;
}

std::vector<uint8_t> NdxFile::current_key() const {
  Impl& im = *impl_;
  apply_queue_noting();
  im.settle_later();
  if (im.off != Impl::Off::none || im.cursor.empty()) return {};
  NdxStatus status;
  NdxNodeRef node = im.load(im.cursor.back().block, &status);
  if (!node || !node->leaf) {
    im.note(status);
    return {};
  }
  const int slot = im.cursor.back().slot;
  if (slot < 0 || static_cast<size_t>(slot) >= node->count(im.key_length())) return {};
  auto k = node->key(static_cast<size_t>(slot), im.key_length());
  return {k.begin(), k.end()};
}

NdxStatus NdxFile::take_error() { return std::exchange(impl_->error, NdxStatus::good()); }

bool NdxFile::has_error() const { return !impl_->error.ok; }

uint32_t NdxFile::record_ahead(int ahead) const {
  Impl& im = *impl_;  // the cache notes the look-up
  if (im.off != Impl::Off::none || im.cursor.empty() || im.seek_later) return 0;
  const Impl::Step& here = im.cursor.back();
  const NdxNodeRef* node = im.cache.find(here.block);
  if (!node || !(*node)->leaf) return 0;
  const int64_t slot = int64_t(here.slot) + ahead;
  const auto count = int64_t((*node)->records.size());
  if (slot < 0) return 0;
  if (slot < count) return (*node)->records[size_t(slot)];
  return im.record_in_next_leaf(size_t(slot - count));
}

uint32_t NdxFile::Impl::record_in_next_leaf(size_t entry) {
  if (cursor.size() < 2) return 0;
  const Step parent = cursor[cursor.size() - 2];
  NdxStatus status;  // a block that cannot be read is reported by the step that meets it
  const NdxNode* up = peek(parent.block, &status);
  if (!up || up->leaf || parent.slot < 0 || size_t(parent.slot) + 1 >= up->children.size()) return 0;
  const uint32_t block = up->children[size_t(parent.slot) + 1];
  // The read may evict the parent: it is not looked at again.
  const NdxNode* next = peek(block, &status);
  if (!next || !next->leaf || entry >= next->records.size()) return 0;
  return next->records[entry];
}

}  // namespace engine
