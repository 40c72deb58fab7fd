// Decoded index nodes by block number, in an open-addressing hash table
// (linear probing) whose size follows the number of nodes held, never the
// block numbers: an index of any size costs only what is held.
//
// The table is kept at most half full, so a look-up mostly reads one slot.
// Removal shifts the slots after it back (no tombstones), so a miss always
// ends at the first empty slot.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/ndx_format.h"

namespace engine {

using NdxNodeRef = std::shared_ptr<const NdxNode>;

class NdxBlockTable {
 public:
  static constexpr uint32_t kNoBlock = UINT32_MAX;  // never a block of an index
  struct Slot {
    uint32_t block = kNoBlock;
    bool used = false;  // for a clock over the slots
    NdxNodeRef node;
  };

  NdxBlockTable() { reset(kFewest); }

  // The slot of `block`, or nullptr.
  Slot* find(uint32_t block) {
    for (size_t at = home(block);; at = (at + 1) & mask_) {
      Slot& s = slots_[at];
      if (s.block == block) return block == kNoBlock ? nullptr : &s;
      if (s.block == kNoBlock) return nullptr;
    }
  }
  const Slot* find(uint32_t block) const { return const_cast<NdxBlockTable*>(this)->find(block); }

  // The slot of `block`, made empty-handed when new (the table grows first
  // when it would pass half full). Not for kNoBlock.
  Slot& insert(uint32_t block) {
    if (Slot* s = find(block)) return *s;
    if (2 * (held_ + 1) > slots_.size()) grow();
    size_t at = home(block);
    while (slots_[at].block != kNoBlock) at = (at + 1) & mask_;
    slots_[at].block = block;
    ++held_;
    return slots_[at];
  }

  // Empties slot `at` (which must hold a block); later slots of its run may
  // move back into it.
  void remove_at(size_t at) {
    size_t hole = at;
    for (size_t next = (hole + 1) & mask_; slots_[next].block != kNoBlock; next = (next + 1) & mask_) {
      // The slot at `next` may fill the hole when the hole lies between its
      // home and where it stands.
      const size_t from_home = (next - home(slots_[next].block)) & mask_;
      if (from_home >= ((next - hole) & mask_)) {
        slots_[hole] = std::move(slots_[next]);
        hole = next;
      }
    }
    slots_[hole] = Slot{};
    --held_;
  }
  bool erase(uint32_t block) {
    const Slot* s = find(block);
    if (!s) return false;
    remove_at(size_t(s - slots_.data()));
    return true;
  }

  // Drops every node; the table keeps its size.
  void clear() {
    for (Slot& s : slots_) s = Slot{};
    held_ = 0;
  }

  size_t size() const { return held_; }
  size_t slot_count() const { return slots_.size(); }
  Slot& slot(size_t at) { return slots_[at]; }
  const Slot& slot(size_t at) const { return slots_[at]; }

 private:
  static constexpr unsigned kFewestBits = 4;
  static constexpr size_t kFewest = size_t(1) << kFewestBits;

  // Multiplicative hashing: neighbouring blocks land far apart, so runs of
  // consecutive blocks (the leaves of a walk) make no long probe runs.
  size_t home(uint32_t block) const { return size_t((uint64_t(block) * 0x9E3779B97F4A7C15ULL) >> shift_); }

  void reset(size_t count) {
    slots_.assign(count, Slot{});
    mask_ = count - 1;
    unsigned bits = 0;
    while ((size_t(1) << bits) < count) ++bits;
    shift_ = 64 - bits;
    held_ = 0;
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    reset(old.size() * 2);
    for (Slot& s : old) {
      if (s.block == kNoBlock) continue;
      size_t at = home(s.block);
      while (slots_[at].block != kNoBlock) at = (at + 1) & mask_;
      slots_[at] = std::move(s);
      ++held_;
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  unsigned shift_ = 64;
  size_t held_ = 0;
};

}  // namespace engine
