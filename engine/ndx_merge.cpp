// Many queued appends go into the tree by writing it afresh: the leaves of
// the tree are read in key order, a run of consecutive blocks at a time, and
// the queued entries (sorted) merged in among their entries as they pass.
// The merged entries fill new leaves to the brim in a new file, and the
// levels above are written as a rebuild writes them (ndx_rebuild.cpp), so
// the result is the tree a rebuild of all the entries makes. Memory holds
// only the queue, the list of leaves, a run of them and the highest key of
// each new leaf, never the whole tree.
//
// The leaves' entries are copied as they stand in their blocks, a stretch
// at a time: each queued entry finds its place in the leaf by a binary
// search, and the entries before it go across in one copy. Every leaf is
// checked on the way (a leaf, records not 0, every entry above the one
// before it), so a damaged tree is reported, not written.
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "engine/ndx_block_writer.h"
#include "engine/ndx_impl.h"
#include "engine/ndx_key_order.h"
#include "engine/ndx_workers.h"

namespace engine {
namespace {

// Blocks read from the old file at once (128 KiB: several indexes may be
// written afresh side by side).
constexpr size_t kBlocksPerRead = 256;
// Leaves a thread merges at the least (a million entries fill some 32,000).
constexpr size_t kLeastLeavesPart = 12000;

uint32_t get32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void put32(uint8_t* at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Fills the new leaves of one part of the merged entries, to the brim, in
// the order given: entries as they stand in a leaf block, or one key and
// record at a time. The part's entries stand from `start` in the whole
// merged order (leaf L holding entries L * most .. ): a leaf wholly the
// part's goes to the writer, one shared with the parts either side is kept
// aside (`shared`) for the caller to put together. With one part every leaf
// is its own.
class LeafFiller {
 public:
  struct Shared {
    size_t leaf;
    size_t slot;                 // where its entries start
    std::vector<uint8_t> bytes;  // entries as in a block
  };
  LeafFiller(NdxBlockWriter& writer, const NdxHeader& h, uint64_t start, uint64_t end, bool whole)
      : writer_(writer), header_(h), pad_(h.entry_size - 8 - h.key_length), at_(start), end_(end), whole_(whole) {}
  // `count` entries laid out as in a leaf (child 0, record, key), from `from`.
  void add_entries(const uint8_t* from, size_t count) {
    const size_t e = header_.entry_size, most = header_.keys_per_block, key_end = 8 + header_.key_length;
    const size_t pad = pad_;
    while (count > 0) {
      if (!block_) open_leaf();
      const size_t take = std::min(count, room_);
      uint8_t* to = block_ + 4 + slot_ * e;
      std::memcpy(to, from, take * e);
      // The bytes after each key are 0, as a rebuild writes them.
      if (pad > 0)
        for (uint8_t* entry = to; entry < to + take * e; entry += e) std::memset(entry + key_end, 0, pad);
      slot_ += take;
      room_ -= take;
      at_ += take;
      from += take * e;
      count -= take;
      if (room_ == 0 || slot_ == most) close_leaf();
    }
  }
  void add(const uint8_t* key, uint32_t record) {
    if (!block_) open_leaf();
    uint8_t* entry = block_ + 4 + slot_ * header_.entry_size;
    put32(entry + 4, record);
    std::memcpy(entry + 8, key, header_.key_length);
    ++slot_;
    --room_;
    ++at_;
    if (room_ == 0 || slot_ == header_.keys_per_block) close_leaf();
  }
  // Ends the part: with one part, the last leaf (an empty one if there
  // were no entries). The number of leaves written.
  size_t finish() {
    if (block_) close_leaf();
    if (whole_ && leaves_ == 0) {
      block_ = writer_.add().data();
      slot_ = 0;
      close_leaf();
    }
    return leaves_;
  }
  std::vector<uint8_t> take_tops() { return std::move(tops_); }
  std::vector<Shared> take_shared() { return std::move(shared_); }
  uint64_t at() const { return at_; }

 private:
  void open_leaf() {
    const size_t most = header_.keys_per_block;
    slot_ = size_t(at_ % most);
    const uint64_t leaf_end = at_ - slot_ + most;
    room_ = size_t(std::min(leaf_end, end_) - at_);
    if (whole_ || (slot_ == 0 && leaf_end <= end_)) {
      block_ = writer_.add().data();
      own_ = true;
    } else {
      scratch_.assign(kNdxBlockSize, 0);
      block_ = scratch_.data();
      first_slot_ = slot_;
      own_ = false;
    }
  }
  void close_leaf() {
    const size_t k = header_.key_length, e = header_.entry_size;
    if (own_) {
      put32(block_, static_cast<uint32_t>(slot_));
      const size_t at = tops_.size();
      tops_.resize(at + k);
      if (slot_ > 0) std::memcpy(tops_.data() + at, block_ + 4 + (slot_ - 1) * e + 8, k);
      ++leaves_;
    } else {
      const size_t most = header_.keys_per_block;
      shared_.push_back({size_t((at_ - 1) / most), first_slot_,
                         std::vector<uint8_t>(block_ + 4 + first_slot_ * e, block_ + 4 + slot_ * e)});
    }
    block_ = nullptr;
  }
  NdxBlockWriter& writer_;
  const NdxHeader& header_;
  const size_t pad_;
  uint64_t at_;         // the next entry's place in the whole merged order
  const uint64_t end_;  // the part's end there (unbounded with one part)
  const bool whole_;
  uint8_t* block_ = nullptr;  // the leaf being filled
  bool own_ = true;
  size_t slot_ = 0, room_ = 0, first_slot_ = 0;
  std::vector<uint8_t> scratch_;
  size_t leaves_ = 0;
  std::vector<uint8_t> tops_;
  std::vector<Shared> shared_;
};

}  // namespace

bool NdxFile::Impl::leaf_blocks(std::vector<uint32_t>* out, NdxStatus* status) {
  // The depth of the leaves, down the first children.
  int depth = 0;
  for (uint32_t block = header.root;; ++depth) {
    if (depth >= kNdxMaxDepth) {
      *status = corrupt("the tree is deeper than " + std::to_string(kNdxMaxDepth) + " levels");
      return false;
    }
    const NdxNodeRef node = load_keeping(block, false, status);
    if (!node) return false;
    if (node->leaf) break;
    block = node->children.front();
  }
  if (depth == 0) {
    out->push_back(header.root);
    return true;
  }
  // The interior blocks above them, each read once, in key order.
  auto visit = [&](auto& self, uint32_t block, int level) -> bool {
    const NdxNodeRef node = load_keeping(block, false, status);
    if (!node) return false;
    if (node->leaf) {
      *status = corrupt("block " + std::to_string(block) + ": a leaf above the level of the leaves");
      return false;
    }
    if (level + 1 == depth) {
      out->insert(out->end(), node->children.begin(), node->children.end());
      return true;
    }
    for (const uint32_t child : node->children)
      if (!self(self, child, level + 1)) return false;
    return true;
  };
  return visit(visit, header.root, 0);
}

bool NdxFile::Impl::create_new_file(NdxBlockFile* out, std::string* temp, NdxStatus* status) {
  *temp = path + ".NEW";
  ::unlink(temp->c_str());
  std::string why;
  if (out->create(*temp, false, &why)) return true;
  *status = rebuild_failed(*temp + ": " + why);
  return false;
}

NdxStatus NdxFile::merge_queue(const std::vector<uint8_t>& keys, const std::vector<uint32_t>& records) {
  Impl& im = *impl_;
  const size_t k = im.key_length();
  const size_t e = im.header.entry_size;
  const size_t most = im.header.keys_per_block;
  const size_t m = records.size();
  NdxStatus status;
  std::vector<uint32_t> leaves_in;
  if (!im.leaf_blocks(&leaves_in, &status)) return status;

  NdxBlockFile out;
  std::string temp;
  if (!im.create_new_file(&out, &temp, &status)) return status;

  // Entries compared by (key, record); a key of up to 8 bytes by its order
  // as a number (ndx_key_order.h), taken once for each entry.
  const bool by_number = k <= 8;
  const bool numeric = im.header.numeric;
  auto order_of = [by_number, numeric, k](const uint8_t* key) -> uint64_t {
    if (!by_number) return 0;
    return numeric ? ndx_number_order({key, 8}) : ndx_text_order(key, k);
  };
  // A key in a block: 8 bytes can be read from it (every entry is 12 bytes
  // or more, its key at 8, and the last ends 8 bytes or more before the
  // block does).
  auto order_in_block = [by_number, numeric, k](const uint8_t* key) -> uint64_t {
    if (!by_number) return 0;
    return numeric ? ndx_number_order({key, 8}) : ndx_text_order_in_block(key, k);
  };
  struct Entry {
    const uint8_t* key;
    uint64_t order;
    uint32_t record;
  };
  auto compare = [&](const Entry& a, const Entry& b) {
    if (by_number) {
      if (a.order != b.order) return a.order < b.order ? -1 : 1;
      return a.record < b.record ? -1 : a.record > b.record ? 1 : 0;
    }
    return im.compare_entries({a.key, k}, a.record, {b.key, k}, b.record);
  };
  auto queued = [&](size_t q) {
    const uint8_t* key = keys.data() + q * k;
    return Entry{key, order_of(key), records[q]};
  };

  // A part of the merge: a range of the tree's leaves and of the queued
  // entries, and where its entries start in the whole merged order.
  struct Part {
    size_t leaf_begin = 0, leaf_end = 0;
    size_t q_begin = 0, q_end = 0;
    uint64_t start = 0, count = 0;
    NdxStatus status;
    bool repeated = false;  // a repeated entry put once: the count does not hold
    uint32_t bound = 0;
    NdxKey last_key;        // its last entry of the tree (record 0: none)
    uint32_t last_record = 0;
    size_t leaves = 0;      // leaves of its own, written
    size_t writes = 0;
    std::string why;        // a write that failed
    std::vector<uint8_t> tops;
    std::vector<LeafFiller::Shared> shared;
  };

  // The leaves of `p`, a run of consecutive blocks at a time (a block
  // changed and not yet written taken as it is held), each handed to
  // `leaf(bytes, count, block)` until it returns false.
  auto each_leaf = [&](const Part& p, NdxStatus* st, auto&& leaf) {
    std::vector<uint8_t> run;
    NdxBlock held(kNdxBlockSize);
    std::string why;
    for (size_t i = p.leaf_begin; i < p.leaf_end;) {
      size_t n = 1;
      const uint32_t first = leaves_in[i];
      const NdxNodeRef* dirty = im.dirty.find(first);
      if (dirty) {
        if (!(*dirty)->leaf) {
          *st = im.corrupt("block " + std::to_string(first) + ": not a leaf at the level of the leaves");
          return;
        }
        ndx_encode_node(**dirty, im.header, held);
      } else {
        while (i + n < p.leaf_end && n < kBlocksPerRead && leaves_in[i + n] == first + n &&
               !im.dirty.find(first + uint32_t(n)))
          ++n;
        if (first < 1 || uint64_t(first) + n > im.header.block_count) {
          *st = im.corrupt("block " + std::to_string(first) + " outside the " +
                           std::to_string(im.header.block_count) + " blocks");
          return;
        }
        run.resize(n * kNdxBlockSize);
        if (!im.file.read(first, run, &why)) {
          *st = im.corrupt(why);
          return;
        }
      }
      for (size_t j = 0; j < n; ++j) {
        const uint8_t* b = dirty ? held.data() : run.data() + j * kNdxBlockSize;
        const uint32_t count = get32(b);
        if (count > most) {
          *st = im.corrupt("block " + std::to_string(first + j) + ": " + std::to_string(count) + " keys in a block");
          return;
        }
        if (!leaf(b, count, first + uint32_t(j))) return;
      }
      i += n;
    }
  };

  // Merges part `p` into its leaves, written from block `first_block`.
  auto merge_part = [&](Part& p, bool whole, uint32_t first_block) {
    NdxBlockWriter writer(out, first_block, !whole);
    LeafFiller filler(writer, im.header, p.start, whole ? UINT64_MAX : p.start + p.count, whole);
    size_t q = p.q_begin;  // the next queued entry to put
    Entry next{};          // and it, when q < q_end
    if (q < p.q_end) next = queued(q);
    // The last entry of the tree met so far (record 0: none yet).
    NdxKey last_key(k);
    Entry last{last_key.data(), 0, 0};
    std::vector<Entry> leaf(most);
    each_leaf(p, &p.status, [&](const uint8_t* block, size_t n, uint32_t number) {
      const uint8_t* b = block + 4;
      // In order: each entry above the one before it (a repeated entry,
      // which only a damaged file holds, is put once).
      bool repeated = false;
      for (size_t i = 0; i < n; ++i) {
        const uint8_t* at = b + i * e;
        if (get32(at) != 0) {
          p.status = im.corrupt("block " + std::to_string(number) + ": not a leaf at the level of the leaves");
          return false;
        }
        Entry& en = leaf[i];
        en.record = get32(at + 4);
        if (en.record == 0) {
          p.status = im.corrupt("block " + std::to_string(number) + ": record number 0 in entry " + std::to_string(i));
          return false;
        }
        en.key = at + 8;
        en.order = order_in_block(en.key);
        p.bound = std::max(p.bound, en.record);
        const Entry& before = i > 0 ? leaf[i - 1] : last;
        const int c = before.record != 0 ? compare(before, en) : -1;
        if (c > 0) {
          p.status = im.corrupt("entries out of order");
          return false;
        }
        if (c == 0) repeated = p.repeated = true;
      }
      for (size_t from = 0; from < n;) {
        // The entries below the next queued one go across together.
        size_t to = n;
        if (q < p.q_end) {
          size_t lo = from, hi = n;
          while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (compare(leaf[mid], next) < 0) lo = mid + 1;
            else hi = mid;
          }
          to = lo;
        }
        if (!repeated) {
          filler.add_entries(b + from * e, to - from);
        } else {
          for (size_t i = from; i < to; ++i) {
            const Entry& before = i > 0 ? leaf[i - 1] : last;
            if (before.record == 0 || compare(before, leaf[i]) != 0) filler.add(leaf[i].key, leaf[i].record);
          }
        }
        from = to;
        if (from < n) {
          if (compare(leaf[from], next) == 0) {
            p.status = im.failure("record " + std::to_string(next.record) + " is already in the index under this key");
            return false;
          }
          filler.add(next.key, next.record);
          if (++q < p.q_end) next = queued(q);
        }
      }
      if (n > 0) {
        std::memcpy(last_key.data(), leaf[n - 1].key, k);
        last.order = leaf[n - 1].order;
        last.record = leaf[n - 1].record;
      }
      return true;
    });
    if (!p.status.ok) return;
    p.last_key = last_key;
    p.last_record = last.record;
    for (; q < p.q_end; ++q) filler.add(keys.data() + q * k, records[q]);
    p.leaves = filler.finish();
    p.tops = filler.take_tops();
    p.shared = filler.take_shared();
    if (!writer.finish(&p.why) && p.why.empty()) p.why = "write error";
    p.writes = writer.writes();
  };

  uint32_t bound = m > 0 ? *std::max_element(records.begin(), records.end()) : 0;
  auto give_up = [&](const NdxStatus& st) {
    out = NdxBlockFile();
    ::unlink(temp.c_str());
    return st;
  };

  // A large tree in parts, a thread each: first each part's entries
  // counted and its first entry read, which says where its queued entries
  // begin; any doubt (an empty leaf, a damaged one, a repeated entry met
  // later) and the merge runs whole on this thread instead.
  std::vector<Part> parts(ndx_worker_parts(leaves_in.size(), kLeastLeavesPart));
  if (parts.size() > 1) {
    std::vector<NdxKey> first_key(parts.size(), NdxKey(k));
    std::vector<uint32_t> first_record(parts.size(), 0);
    for (size_t p = 0; p < parts.size(); ++p) {
      parts[p].leaf_begin = leaves_in.size() * p / parts.size();
      parts[p].leaf_end = leaves_in.size() * (p + 1) / parts.size();
    }
    ndx_run_parts(parts.size(), parts.size(), [&](size_t, size_t begin, size_t end) {
      for (size_t p = begin; p < end; ++p) {
        NdxStatus st;
        uint64_t entries = 0;
        bool first = true;
        each_leaf(parts[p], &st, [&](const uint8_t* block, size_t n, uint32_t) {
          if (first) {
            if (n == 0) return false;  // first_record stays 0: the parts are not used
            std::memcpy(first_key[p].data(), block + 4 + 8, k);
            first_record[p] = get32(block + 4 + 4);
            first = false;
          }
          entries += n;
          return true;
        });
        parts[p].count = entries;
        if (!st.ok) first_record[p] = 0;
      }
    });
    bool usable = std::find(first_record.begin(), first_record.end(), 0u) == first_record.end();
    for (size_t p = 1; p < parts.size() && usable; ++p) {
      // The queued entries from the first not below the part's first entry.
      const Entry at{first_key[p].data(), order_of(first_key[p].data()), first_record[p]};
      size_t lo = parts[p - 1].q_begin, hi = m;
      while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (compare(queued(mid), at) < 0) lo = mid + 1;
        else hi = mid;
      }
      parts[p].q_begin = lo;
      parts[p - 1].q_end = lo;
    }
    parts.back().q_end = m;
    uint64_t start = 0;
    for (Part& p : parts) {
      p.count += p.q_end - p.q_begin;
      p.start = start;
      start += p.count;
      usable = usable && p.count >= 2 * most;  // a shared leaf is shared by two parts only
    }
    if (usable) {
      ndx_run_parts(parts.size(), parts.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t p = begin; p < end; ++p)
          merge_part(parts[p], false, static_cast<uint32_t>(1 + (parts[p].start + most - 1) / most));
      });
      for (size_t p = 0; p < parts.size(); ++p) {
        for (size_t w = 0; w < parts[p].writes; ++w) out.note_written();
        if (!parts[p].status.ok) return give_up(parts[p].status);
        // In order across the parts too.
        if (p + 1 < parts.size()) {
          const int c = compare({parts[p].last_key.data(), order_of(parts[p].last_key.data()), parts[p].last_record},
                                {first_key[p + 1].data(), order_of(first_key[p + 1].data()), first_record[p + 1]});
          if (c > 0) return give_up(im.corrupt("entries out of order"));
          if (c == 0) parts[p].repeated = true;
        }
      }
      if (std::none_of(parts.begin(), parts.end(), [](const Part& p) { return p.repeated; })) {
        // The leaves the parts share, put together, and the highest key of
        // every leaf in order.
        const uint64_t total = start;
        const size_t leaves = size_t((total + most - 1) / most);
        std::vector<uint8_t> tops(leaves * k);
        std::string why;
        for (const Part& p : parts) {
          why = why.empty() ? p.why : why;
          bound = std::max(bound, p.bound);
          const size_t own = size_t((p.start + most - 1) / most);
          std::memcpy(tops.data() + own * k, p.tops.data(), p.tops.size());
        }
        // Each shared leaf from its pieces, in the parts' order (a piece
        // at a time: a leaf is shared by two parts at the most).
        std::vector<const LeafFiller::Shared*> pieces;
        for (const Part& p : parts)
          for (const LeafFiller::Shared& piece : p.shared) pieces.push_back(&piece);
        std::vector<uint8_t> block(kNdxBlockSize);
        for (size_t i = 0; i < pieces.size();) {
          const size_t leaf = pieces[i]->leaf;
          std::fill(block.begin(), block.end(), uint8_t{0});
          size_t filled = 0;
          for (; i < pieces.size() && pieces[i]->leaf == leaf; ++i) {
            std::memcpy(block.data() + 4 + pieces[i]->slot * e, pieces[i]->bytes.data(), pieces[i]->bytes.size());
            filled += pieces[i]->bytes.size() / e;
          }
          put32(block.data(), static_cast<uint32_t>(filled));
          std::memcpy(tops.data() + leaf * k, block.data() + 4 + (filled - 1) * e + 8, k);
          if (why.empty() && !out.write(static_cast<uint32_t>(1 + leaf), block, &why) && why.empty())
            why = "write error";
        }
        return finish_tree(std::move(out), temp, std::move(tops), leaves, bound, Durability::at_next_sync,
                           std::move(why));
      }
      // A repeated entry (a damaged file) put once: the parts' places do
      // not hold; written again as one.
      out = NdxBlockFile();
      ::unlink(temp.c_str());
      if (!im.create_new_file(&out, &temp, &status)) return status;
    }
  }

  Part whole;
  whole.leaf_end = leaves_in.size();
  whole.q_end = m;
  merge_part(whole, true, 1);
  if (!whole.status.ok) return give_up(whole.status);
  bound = std::max(bound, whole.bound);
  return finish_tree(std::move(out), temp, std::move(whole.tops), whole.leaves, bound, Durability::at_next_sync,
                     std::move(whole.why));
}

}  // namespace engine
