// Appended entries wait in a queue and go into the tree together.
//
// A table that grows appends one record after another, each above every
// record its indexes hold; such an entry needs nothing from the tree to be
// accepted (it cannot be there already), so insert() only queues it. The
// queue goes into the tree before anything reads or otherwise changes the
// index, at a flush and at close, or when kNdxQueueBytes have gathered:
//
//  - A few beside the tree go in one by one, as any insert, in key order (so
//    that the entries of one leaf go in together, mostly straight to the
//    leaf its key's appends go to).
//  - Many (at least kBulk, and an eighth of the entries the tree may hold)
//    go in with a rebuild: the tree's entries gathered, the queued ones
//    sorted and merged in among them, the whole written afresh with full
//    leaves into a new file renamed over the index (ndx_rebuild.cpp), which
//    the next sync of the index makes lasting. That costs a pass over the
//    tree, but far less than the inserts would.
//
// Either way the cursor ends on the last queued entry, as an insert leaves
// it. A failure (a damaged block met on the way) marks the index damaged,
// as a failed insert does, and the queued entries are not kept: the index
// wants a rebuild from its table then.
#include <cstring>

#include "engine/ndx_impl.h"

namespace engine {
namespace {

constexpr size_t kBulk = 1024;

}  // namespace

bool NdxFile::Impl::gather(uint32_t block, int depth, std::vector<uint8_t>* keys, std::vector<uint32_t>* records,
                           NdxStatus* status) {
  if (depth >= kNdxMaxDepth) {
    *status = corrupt("the tree is deeper than " + std::to_string(kNdxMaxDepth) + " levels");
    return false;
  }
  const NdxNodeRef node = load_keeping(block, false, status);  // a pass over every block: none kept
  if (!node) return false;
  if (node->leaf) {
    keys->insert(keys->end(), node->keys.begin(), node->keys.end());
    records->insert(records->end(), node->records.begin(), node->records.end());
    return true;
  }
  for (const uint32_t child : node->children) {
    if (!gather(child, depth + 1, keys, records, status)) return false;
  }
  return true;
}

NdxStatus NdxFile::apply_queue() const {
  Impl& im = *impl_;
  if (im.queued_records.empty() || im.applying) return NdxStatus::good();
  NdxFile& self = const_cast<NdxFile&>(*this);  // see the declaration
  std::vector<uint8_t> keys = std::move(im.queued_keys);
  std::vector<uint32_t> records = std::move(im.queued_records);
  im.drop_queue();
  const size_t k = im.key_length();
  const size_t m = records.size();
  const NdxKey last_key(keys.end() - static_cast<std::ptrdiff_t>(k), keys.end());
  const uint32_t last_record = records.back();

  struct Applying {
    bool& flag;
    explicit Applying(bool& f) : flag(f) { flag = true; }
    ~Applying() { flag = false; }
  } applying(im.applying);

  NdxStatus status;
  const uint64_t room = uint64_t(im.header.block_count) * im.header.keys_per_block;
  if (m >= kBulk && uint64_t(m) * 8 >= room) {
    // The tree's entries, in order, and the queued ones merged in among them
    // from the end backwards (they are sorted first; of equal keys the
    // queued come last, their records being above all the tree's): the
    // rebuild then writes the whole without sorting it again.
    std::vector<uint8_t> all_keys;
    std::vector<uint32_t> all_records;
    all_keys.reserve((size_t(room) + m) * k);  // room: at least the tree's entries
    all_records.reserve(size_t(room) + m);
    if (!im.gather(im.header.root, 0, &all_keys, &all_records, &status)) {
      im.damaged = true;
      im.reset_cursor();
      return status;
    }
    const std::vector<uint32_t> order = im.key_order(keys, records);
    size_t tree = all_records.size();
    all_keys.resize(all_keys.size() + m * k);
    all_records.resize(all_records.size() + m);
    for (size_t out = all_records.size(), queued = m; queued > 0;) {
      --out;
      const uint32_t q = order[queued - 1];
      const std::span<const uint8_t> queued_key(keys.data() + size_t(q) * k, k);
      if (tree > 0 && im.compare_keys(std::span<const uint8_t>(all_keys.data() + (tree - 1) * k, k), queued_key) > 0) {
        --tree;
        std::memmove(all_keys.data() + out * k, all_keys.data() + tree * k, k);
        all_records[out] = all_records[tree];
      } else {
        std::memcpy(all_keys.data() + out * k, queued_key.data(), k);
        all_records[out] = records[q];
        --queued;
      }
    }
    give_back(keys);
    give_back(records);
    status = self.rebuild_tree(std::move(all_keys), std::move(all_records), Durability::at_next_sync,
                               /*sorted=*/true);
    if (!status.ok) return status;
  } else {
    // In key order, so that each leaf takes its entries one after another
    // (its blocks at hand, splits where the entries stand).
    const std::vector<uint32_t> order = m > 1 ? im.key_order(keys, records) : std::vector<uint32_t>{0};
    for (const uint32_t i : order) {
      status = self.insert_one(std::span<const uint8_t>(keys).subspan(size_t(i) * k, k), records[i]);
      if (!status.ok) {
        im.damaged = true;
        im.reset_cursor();
        return status;
      }
    }
  }
  im.cursor.clear();
  im.off = Impl::Off::none;
  im.seek_later = true;
  im.later_key = last_key;
  im.later_record = last_record;
  return NdxStatus::good();
}

void NdxFile::apply_queue_noting() const {
  if (impl_->queued_records.empty()) return;
  if (NdxStatus st = apply_queue(); !st.ok) impl_->note(st);
}

}  // namespace engine
