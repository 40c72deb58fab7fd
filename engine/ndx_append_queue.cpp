// Appended entries wait in a queue and go into the tree together.
//
// A table that grows appends one record after another, each above every
// record its indexes hold; such an entry needs nothing from the tree to be
// accepted (it cannot be there already), so insert() only queues it. The
// queue goes into the tree before anything reads or otherwise changes the
// index, at a flush and at close, or when kNdxQueueBytes have gathered:
//
//  - A few beside the tree go in where it stands, a leaf at a time: each
//    leaf that takes entries takes all of its own together, with the new
//    leaves they need (ndx_merge_in_place.cpp).
//  - Many (at least kBulk, and an eighth of the entries the tree may hold
//    or keys enough to change a fortieth of its leaves) go in with the tree
//    written afresh: its leaves read in order and the queued entries,
//    sorted, merged in among theirs as they pass, into full leaves of a new
//    file renamed over the index (ndx_merge.cpp), which the next sync of
//    the index makes lasting. That costs a pass over the tree, but far less
//    than the inserts would, and less than changing many leaves in place.
//
// Either way the cursor ends on the last queued entry, as an insert leaves
// it. A failure (a damaged block met on the way) marks the index damaged,
// as a failed insert does, and the queued entries are not kept: the index
// wants a rebuild from its table then.

#include "engine/ndx_impl.h"

namespace engine {
namespace {

constexpr size_t kBulk = 1024;

// What a leaf that takes entries in place costs (its descent, the blocks
// changed and written apart from the others, and their sync, each a
// scattered write) against a leaf passed on the way when the tree is
// written afresh, a large tree in parts: some 35 against 0.8 microseconds.
constexpr uint64_t kLeafInPlace = 40;

}  // namespace

bool NdxFile::Impl::written_afresh(const std::vector<uint8_t>& keys) const {
  const size_t k = key_length();
  const size_t m = k ? keys.size() / k : 0;
  if (m < kBulk) return false;
  const uint64_t blocks = header.block_count;
  if (uint64_t(m) * 8 >= blocks * header.keys_per_block) return true;
  // Each key's appends go after its last entry, so the leaves they change
  // are at most the keys queued: when those changes would cost more than a
  // pass over the tree, the tree is written afresh.
  uint64_t keys_seen = 1;
  for (size_t i = 1; i < m && keys_seen * kLeafInPlace < blocks; ++i) {
    if (compare_keys({keys.data() + (i - 1) * k, k}, {keys.data() + i * k, k}) != 0) ++keys_seen;
  }
  return keys_seen * kLeafInPlace >= blocks;
}

NdxStatus NdxFile::apply_queue() const {
  Impl& im = *impl_;
  if (im.queued_records.empty() || im.applying) return NdxStatus::good();
  NdxFile& self = const_cast<NdxFile&>(*this);  // see the declaration
  std::vector<uint8_t> keys = std::move(im.queued_keys);
  std::vector<uint32_t> records = std::move(im.queued_records);
  im.drop_queue();
  const size_t k = im.key_length();
  const NdxKey last_key(keys.end() - static_cast<std::ptrdiff_t>(k), keys.end());
  const uint32_t last_record = records.back();

  struct Applying {
    bool& flag;
    explicit Applying(bool& f) : flag(f) { flag = true; }
    ~Applying() { flag = false; }
  } applying(im.applying);

  im.sort_queue(keys, records);
  const NdxStatus status = im.written_afresh(keys) ? self.merge_queue(keys, records) : self.merge_in_place(keys, records);
  if (!status.ok) {
    im.damaged = true;
    im.reset_cursor();
    return status;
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
