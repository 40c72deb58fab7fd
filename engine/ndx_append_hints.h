// Where appended entries of each key go, so that most appends find their
// leaf without a descent from the root.
//
// An entry whose record number is above every record of the index goes after
// every entry of its key, so the leaf it belongs in depends on the key alone.
// A descent to it reads off the leaf's key interval [low, high): low is the
// highest separator left of the path at any level (none at the far left),
// high the lowest separator right of it (none at the far right); every key in
// that interval takes the same path. Those separators stay where they are
// until the leaf itself splits (a split higher up moves separators between
// blocks but leaves every path's separators the same), its block is cut out
// of the tree, or the tree is cut back or rebuilt. So a hint stays good while
// its leaf's generation is unchanged and no reset has come since.
//
// The table is direct-mapped by a hash of the key. A slot taken by another
// key needs no key of its own: its interval either holds the key (and then
// its leaf is the right one) or not (a miss). A key seen for the first time
// (a new reference in a rising series) is looked for among the few leaves
// hinted most recently, where the key before it in its series went.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace engine {

class NdxAppendHints {
 public:
  // The leaf remembered for `key`, or 0. `compare` orders two keys of the
  // index (negative, zero, positive).
  template <typename Compare>
  uint32_t find(std::span<const uint8_t> key, Compare compare) const {
    if (slots_.empty()) return 0;
    const size_t hashed = slot_of(key);
    if (holds(hashed, key, compare)) return slots_[hashed].block;
    for (size_t at = slots_.size() - kRecent; at < slots_.size(); ++at) {
      if (holds(at, key, compare)) return slots_[at].block;
    }
    return 0;
  }

  // Remembers that `key` (and every key of [low, high)) goes to `leaf`.
  // An empty bound is none.
  void remember(std::span<const uint8_t> key, uint32_t leaf, std::span<const uint8_t> low,
                std::span<const uint8_t> high) {
    if (key.empty()) return;
    if (slots_.empty()) {
      key_length_ = key.size();
      slots_.resize((key_length_ <= 16 ? 4096 : 1024) + kRecent);
      bounds_.resize(slots_.size() * 2 * key_length_);
    }
    if (key.size() != key_length_ || (!low.empty() && low.size() != key_length_) ||
        (!high.empty() && high.size() != key_length_))
      return;
    put(slot_of(key), leaf, low, high);
    // Among the recent ones: in the place of the same leaf, or the oldest.
    const size_t first = slots_.size() - kRecent;
    size_t at = first;
    while (at < slots_.size() && slots_[at].block != leaf) ++at;
    if (at == slots_.size()) {
      at = first + next_recent_;
      next_recent_ = (next_recent_ + 1) % kRecent;
    }
    put(at, leaf, low, high);
  }

  // The leaf's interval has changed (it split) or its block left the tree.
  void leaf_changed(uint32_t block) {
    if (block >= generation_.size()) generation_.resize(std::max<size_t>(block + 1, generation_.size() * 2), 0);
    ++generation_[block];
  }

  // Every hint is stale (a remove, a rebuild, a change given up).
  void forget_all() { ++epoch_; }

 private:
  struct Slot {
    uint32_t block = 0;  // 0: none
    uint32_t generation = 0;
    uint32_t epoch = 0;
    bool has_low = false;
    bool has_high = false;
  };

  static constexpr size_t kRecent = 16;  // after the hashed slots

  template <typename Compare>
  bool holds(size_t at, std::span<const uint8_t> key, Compare compare) const {
    const Slot& s = slots_[at];
    if (s.block == 0 || s.epoch != epoch_ || generation_of(s.block) != s.generation) return false;
    if (s.has_low && compare(low_of(at), key) > 0) return false;
    return !s.has_high || compare(key, high_of(at)) < 0;
  }
  void put(size_t at, uint32_t leaf, std::span<const uint8_t> low, std::span<const uint8_t> high) {
    slots_[at] = {leaf, generation_of(leaf), epoch_, !low.empty(), !high.empty()};
    if (!low.empty()) std::memcpy(&bounds_[at * 2 * key_length_], low.data(), key_length_);
    if (!high.empty()) std::memcpy(&bounds_[(at * 2 + 1) * key_length_], high.data(), key_length_);
  }
  // The hashed slot of `key` (the table's size less the recent ones is a
  // power of two).
  size_t slot_of(std::span<const uint8_t> key) const {
    uint64_t h;
    if (key.size() == 8) {
      std::memcpy(&h, key.data(), 8);
    } else {
      h = 14695981039346656037ULL;  // FNV-1a
      for (const uint8_t b : key) h = (h ^ b) * 1099511628211ULL;
    }
    // Mixed so that keys differing only in their high bytes (whole numbers
    // as doubles) spread over the table.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return static_cast<size_t>(h) & (slots_.size() - kRecent - 1);
  }
  uint32_t generation_of(uint32_t block) const { return block < generation_.size() ? generation_[block] : 0; }
  std::span<const uint8_t> low_of(size_t at) const {
    return std::span<const uint8_t>(bounds_).subspan(at * 2 * key_length_, key_length_);
  }
  std::span<const uint8_t> high_of(size_t at) const {
    return std::span<const uint8_t>(bounds_).subspan((at * 2 + 1) * key_length_, key_length_);
  }

  size_t key_length_ = 0;
  std::vector<Slot> slots_;       // hashed (a power of two), then the recent; made on first use
  size_t next_recent_ = 0;        // the oldest recent slot
  std::vector<uint8_t> bounds_;   // per slot: low, then high
  std::vector<uint32_t> generation_;  // by block
  uint32_t epoch_ = 1;
};

}  // namespace engine
