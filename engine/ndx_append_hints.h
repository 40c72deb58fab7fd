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
//
// Numeric keys and character keys of up to 8 bytes are compared as 64-bit
// ordinals that sort as the index does (see ordinal()); longer keys keep
// their bounds as bytes and are compared by the index's own order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace engine {

class NdxAppendHints {
 public:
  // Must be called before the first use, and again only with the same shape.
  void configure(bool numeric, size_t key_length) {
    numeric_ = numeric;
    key_length_ = key_length;
    by_ordinal_ = numeric || key_length <= 8;
  }

  // The leaf remembered for `key`, or 0. `compare` orders two keys of the
  // index (negative, zero, positive); only keys longer than 8 bytes use it.
  template <typename Compare>
  uint32_t find(std::span<const uint8_t> key, Compare compare) const {
    if (slots_.empty() || key.size() != key_length_) return 0;
    if (by_ordinal_) {
      const std::optional<uint64_t> q = ordinal(key);
      if (!q) return 0;
      const size_t hashed = slot_of(*q);
      if (holds(slots_[hashed], *q)) return slots_[hashed].block;
      for (size_t at = slots_.size() - kRecent; at < slots_.size(); ++at) {
        if (holds(slots_[at], *q)) return slots_[at].block;
      }
      return 0;
    }
    const size_t hashed = slot_of(fnv(key));
    if (holds_bytes(hashed, key, compare)) return slots_[hashed].block;
    for (size_t at = slots_.size() - kRecent; at < slots_.size(); ++at) {
      if (holds_bytes(at, key, compare)) return slots_[at].block;
    }
    return 0;
  }

  // Remembers that `key` (and every key of [low, high)) goes to `leaf`.
  // An empty bound is none.
  void remember(std::span<const uint8_t> key, uint32_t leaf, std::span<const uint8_t> low,
                std::span<const uint8_t> high) {
    if (key_length_ == 0 || key.size() != key_length_ || (!low.empty() && low.size() != key_length_) ||
        (!high.empty() && high.size() != key_length_))
      return;
    if (slots_.empty()) {
      slots_.resize(kHashed + kRecent);
      if (!by_ordinal_) bounds_.resize(slots_.size() * 2 * key_length_);
    }
    Slot made{0, UINT64_MAX, leaf, generation_of(leaf), epoch_, !low.empty(), !high.empty()};
    size_t hashed = 0;
    if (by_ordinal_) {
      const std::optional<uint64_t> q = ordinal(key);
      const std::optional<uint64_t> lo = low.empty() ? std::optional<uint64_t>(0) : ordinal(low);
      const std::optional<uint64_t> hi = high.empty() ? std::optional<uint64_t>(UINT64_MAX) : ordinal(high);
      if (!q || !lo || !hi) return;  // a NaN among them: no hint
      made.low = *lo;
      made.high = *hi;
      hashed = slot_of(*q);
    } else {
      hashed = slot_of(fnv(key));
    }
    put(hashed, made, low, high);
    // Among the recent ones: in the place of the same leaf, or the oldest.
    const size_t first = slots_.size() - kRecent;
    size_t at = first;
    while (at < slots_.size() && slots_[at].block != leaf) ++at;
    if (at == slots_.size()) {
      at = first + next_recent_;
      next_recent_ = (next_recent_ + 1) % kRecent;
    }
    put(at, made, low, high);
  }

  // The leaf's interval has changed (it split) or its block left the tree.
  void leaf_changed(uint32_t block) {
    if (generation_.empty()) generation_.resize(kGenerations, 0);
    ++generation_[generation_slot(block)];
  }

  // Every hint is stale (a remove, a rebuild, a change given up).
  void forget_all() { ++epoch_; }

 private:
  static constexpr size_t kHashed = 4096;  // a power of two
  static constexpr size_t kRecent = 16;    // after the hashed slots
  // Generations are counted per group of blocks (by a hash of the block), so
  // the count costs the same however many blocks the index has. A change to
  // one block of a group makes the hints of all its blocks stale: they only
  // cost a descent.
  static constexpr size_t kGenerations = 4096;  // a power of two

  struct Slot {
    uint64_t low = 0;            // ordinal bounds: low <= key < high
    uint64_t high = UINT64_MAX;
    uint32_t block = 0;  // 0: none
    uint32_t generation = 0;
    uint32_t epoch = 0;
    bool has_low = false;  // byte bounds (keys longer than 8 bytes)
    bool has_high = false;
  };

  // A key as a number that sorts as the index orders keys: character keys
  // byte by byte as a big-endian number (all keys have one length); numbers
  // by value, -0 as 0, with the sign bit flipped for positive numbers and
  // every bit for negative ones. None for a NaN (ordered apart).
  std::optional<uint64_t> ordinal(std::span<const uint8_t> key) const {
    if (numeric_) {
      double d;
      std::memcpy(&d, key.data(), 8);
      if (d != d) return std::nullopt;
      if (d == 0) d = 0;  // -0 sorts with 0
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      return bits >> 63 ? ~bits : bits | (uint64_t(1) << 63);
    }
    uint64_t v = 0;
    for (const uint8_t b : key) v = v << 8 | b;
    return v << (8 * (8 - key.size()));
  }
  bool holds(const Slot& s, uint64_t q) const {
    return s.block != 0 && s.low <= q && q < s.high && s.epoch == epoch_ && generation_of(s.block) == s.generation;
  }

  template <typename Compare>
  bool holds_bytes(size_t at, std::span<const uint8_t> key, Compare compare) const {
    const Slot& s = slots_[at];
    if (s.block == 0 || s.epoch != epoch_) return false;
    if (s.has_low && compare(low_of(at), key) > 0) return false;
    if (s.has_high && compare(key, high_of(at)) >= 0) return false;
    return generation_of(s.block) == s.generation;
  }
  void put(size_t at, const Slot& made, std::span<const uint8_t> low, std::span<const uint8_t> high) {
    slots_[at] = made;
    if (by_ordinal_) return;
    if (!low.empty()) std::memcpy(&bounds_[at * 2 * key_length_], low.data(), key_length_);
    if (!high.empty()) std::memcpy(&bounds_[(at * 2 + 1) * key_length_], high.data(), key_length_);
  }
  static uint64_t fnv(std::span<const uint8_t> key) {
    uint64_t h = 14695981039346656037ULL;
    for (const uint8_t b : key) h = (h ^ b) * 1099511628211ULL;
    return h;
  }
  // The hashed slot of a key's ordinal or hash, mixed so that keys
  // differing only in their high bits (whole numbers as doubles) spread.
  static size_t slot_of(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return static_cast<size_t>(h) & (kHashed - 1);
  }
  static size_t generation_slot(uint32_t block) {
    return size_t((uint64_t(block) * 0x9E3779B97F4A7C15ULL) >> 52) & (kGenerations - 1);
  }
  uint32_t generation_of(uint32_t block) const {
    return generation_.empty() ? 0 : generation_[generation_slot(block)];
  }
  std::span<const uint8_t> low_of(size_t at) const {
    return std::span<const uint8_t>(bounds_).subspan(at * 2 * key_length_, key_length_);
  }
  std::span<const uint8_t> high_of(size_t at) const {
    return std::span<const uint8_t>(bounds_).subspan((at * 2 + 1) * key_length_, key_length_);
  }

  bool numeric_ = false;
  bool by_ordinal_ = false;
  size_t key_length_ = 0;
  std::vector<Slot> slots_;         // hashed, then the recent; made on first use
  size_t next_recent_ = 0;          // the oldest recent slot
  std::vector<uint8_t> bounds_;     // keys longer than 8 bytes: per slot, low then high
  std::vector<uint32_t> generation_;  // by generation_slot(); made on first use
  uint32_t epoch_ = 1;
};

}  // namespace engine
