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

namespace engine {
namespace {

// Blocks read from the old file at once (256 KiB: several indexes may be
// written afresh side by side).
constexpr size_t kBlocksPerRead = 512;

uint32_t get32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void put32(uint8_t* at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Fills new leaves to the brim, in the order given: entries as they stand
// in a leaf block, or one key and record at a time.
class LeafFiller {
 public:
  LeafFiller(NdxBlockWriter& writer, const NdxHeader& h)
      : writer_(writer), header_(h), pad_(h.entry_size - 8 - h.key_length) {}
  // `count` entries laid out as in a leaf (child 0, record, key), from `from`.
  void add_entries(const uint8_t* from, size_t count) {
    const size_t e = header_.entry_size, most = header_.keys_per_block, key_end = 8 + header_.key_length;
    const size_t pad = pad_;
    while (count > 0) {
      if (count_ == 0) block_ = writer_.add().data();
      const size_t take = std::min(count, most - count_);
      uint8_t* to = block_ + 4 + count_ * e;
      std::memcpy(to, from, take * e);
      // The bytes after each key are 0, as a rebuild writes them.
      if (pad > 0)
        for (uint8_t* entry = to; entry < to + take * e; entry += e) std::memset(entry + key_end, 0, pad);
      count_ += take;
      from += take * e;
      count -= take;
      if (count_ == most) close_leaf();
    }
  }
  void add(const uint8_t* key, uint32_t record) {
    if (count_ == 0) block_ = writer_.add().data();
    uint8_t* entry = block_ + 4 + count_ * header_.entry_size;
    put32(entry + 4, record);
    std::memcpy(entry + 8, key, header_.key_length);
    if (++count_ == header_.keys_per_block) close_leaf();
  }
  // The last leaf (an empty one if there were no entries); the number of
  // leaves written.
  size_t finish() {
    if (count_ > 0 || leaves_ == 0) {
      if (count_ == 0) block_ = writer_.add().data();
      close_leaf();
    }
    return leaves_;
  }
  std::vector<uint8_t> take_tops() { return std::move(tops_); }

 private:
  void close_leaf() {
    const size_t k = header_.key_length;
    put32(block_, static_cast<uint32_t>(count_));
    const size_t at = tops_.size();
    tops_.resize(at + k);
    if (count_ > 0) std::memcpy(tops_.data() + at, block_ + 4 + (count_ - 1) * header_.entry_size + 8, k);
    ++leaves_;
    count_ = 0;
  }
  NdxBlockWriter& writer_;
  const NdxHeader& header_;
  const size_t pad_;
  uint8_t* block_ = nullptr;
  size_t count_ = 0;
  size_t leaves_ = 0;
  std::vector<uint8_t> tops_;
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
  const size_t m = records.size();
  NdxStatus status;
  std::vector<uint32_t> leaves_in;
  if (!im.leaf_blocks(&leaves_in, &status)) return status;

  NdxBlockFile out;
  std::string temp;
  if (!im.create_new_file(&out, &temp, &status)) return status;
  NdxBlockWriter writer(out, 1);
  LeafFiller filler(writer, im.header);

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
  size_t q = 0;  // the next queued entry to put
  Entry next{};  // and it, when q < m
  auto take_queued = [&] {
    if (q < m) {
      next.key = keys.data() + q * k;
      next.order = order_of(next.key);
      next.record = records[q];
    }
  };
  take_queued();
  // The last entry of the tree met so far (record 0: none yet).
  NdxKey last_key(k);
  Entry last{last_key.data(), 0, 0};
  uint32_t bound = m > 0 ? *std::max_element(records.begin(), records.end()) : 0;
  std::vector<Entry> leaf(im.header.keys_per_block);

  // One leaf's `n` entries (at `b`, as in its block) checked, then merged
  // with the queued entries below its last one.
  auto merge_leaf = [&](const uint8_t* b, size_t n, uint32_t block) {
    // In order: each entry above the one before it (a repeated entry, which
    // only a damaged file holds, is put once).
    bool repeated = false;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* at = b + i * e;
      if (get32(at) != 0) {
        status = im.corrupt("block " + std::to_string(block) + ": not a leaf at the level of the leaves");
        return false;
      }
      Entry& en = leaf[i];
      en.record = get32(at + 4);
      if (en.record == 0) {
        status = im.corrupt("block " + std::to_string(block) + ": record number 0 in entry " + std::to_string(i));
        return false;
      }
      en.key = at + 8;
      en.order = order_in_block(en.key);
      bound = std::max(bound, en.record);
      const Entry& before = i > 0 ? leaf[i - 1] : last;
      const int c = before.record != 0 ? compare(before, en) : -1;
      if (c > 0) {
        status = im.corrupt("entries out of order");
        return false;
      }
      if (c == 0) repeated = true;
    }
    for (size_t from = 0; from < n;) {
      // The entries below the next queued one go across together.
      size_t to = n;
      if (q < m) {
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
          status = im.failure("record " + std::to_string(next.record) + " is already in the index under this key");
          return false;
        }
        filler.add(next.key, next.record);
        ++q;
        take_queued();
      }
    }
    if (n > 0) {
      std::memcpy(last_key.data(), leaf[n - 1].key, k);
      last.order = leaf[n - 1].order;
      last.record = leaf[n - 1].record;
    }
    return true;
  };

  // The leaves, read a run of consecutive blocks at a time; a block changed
  // and not yet written is taken as it is held.
  std::vector<uint8_t> run;
  NdxBlock held(kNdxBlockSize);
  std::string why;
  for (size_t i = 0; i < leaves_in.size() && status.ok;) {
    size_t n = 1;
    const uint32_t first = leaves_in[i];
    const NdxNodeRef* dirty = im.dirty.find(first);
    if (dirty) {
      if (!(*dirty)->leaf) {
        status = im.corrupt("block " + std::to_string(first) + ": not a leaf at the level of the leaves");
        break;
      }
      ndx_encode_node(**dirty, im.header, held);
    } else {
      while (i + n < leaves_in.size() && n < kBlocksPerRead && leaves_in[i + n] == first + n &&
             !im.dirty.find(first + uint32_t(n)))
        ++n;
      if (first < 1 || uint64_t(first) + n > im.header.block_count) {
        status = im.corrupt("block " + std::to_string(first) + " outside the " +
                            std::to_string(im.header.block_count) + " blocks");
        break;
      }
      run.resize(n * kNdxBlockSize);
      if (!im.file.read(first, run, &why)) {
        status = im.corrupt(why);
        break;
      }
    }
    for (size_t j = 0; j < n && status.ok; ++j) {
      const uint8_t* b = dirty ? held.data() : run.data() + j * kNdxBlockSize;
      const uint32_t count = get32(b);
      if (count > im.header.keys_per_block) {
        status = im.corrupt("block " + std::to_string(first + j) + ": " + std::to_string(count) + " keys in a block");
        break;
      }
      if (!merge_leaf(b + 4, count, first + uint32_t(j))) break;
    }
    i += n;
  }
  if (!status.ok) {
    out = NdxBlockFile();
    ::unlink(temp.c_str());
    return status;
  }
  for (; q < m; ++q, take_queued()) filler.add(next.key, next.record);
  const size_t leaves = filler.finish();
  std::vector<uint8_t> tops = filler.take_tops();
  if (!writer.finish(&why) && why.empty()) why = "write error";
  return finish_tree(std::move(out), temp, std::move(tops), leaves, bound, Durability::at_next_sync, std::move(why));
}

}  // namespace engine
