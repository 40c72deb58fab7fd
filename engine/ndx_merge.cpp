// Many queued appends go into the tree by writing it afresh: the leaves of
// the tree are read in key order, a run of blocks at a time, and the queued
// entries (sorted) merged in among their entries as they pass. The merged
// entries fill new leaves to the brim in a new file, and the levels above
// are written as a rebuild writes them (ndx_rebuild.cpp), so the result is
// the tree a rebuild of all the entries makes. Memory holds only the queue,
// the list of leaves, a run of them and the highest key of each new leaf,
// never the whole tree.
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "engine/ndx_block_writer.h"
#include "engine/ndx_impl.h"

namespace engine {
namespace {

void put32(uint8_t* at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Fills new leaves to the brim, one entry at a time, in the order given.
class LeafFiller {
 public:
  LeafFiller(NdxBlockWriter& writer, const NdxHeader& h) : writer_(writer), header_(h) {}
  void add(const uint8_t* key, uint32_t record) {
    const size_t k = header_.key_length;
    if (count_ == 0) block_ = writer_.add().data();
    uint8_t* entry = block_ + 4 + count_ * header_.entry_size;
    put32(entry + 4, record);
    std::memcpy(entry + 8, key, k);
    bound_ = std::max(bound_, record);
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
  uint32_t record_bound() const { return bound_; }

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
  uint8_t* block_ = nullptr;
  size_t count_ = 0;
  size_t leaves_ = 0;
  uint32_t bound_ = 0;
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

NdxStatus NdxFile::merge_queue(std::vector<uint8_t> keys, std::vector<uint32_t> records) {
  Impl& im = *impl_;
  const size_t k = im.key_length();
  const size_t m = records.size();
  const std::vector<uint32_t> order = im.key_order(keys, records);
  NdxStatus status;
  std::vector<uint32_t> leaves_in;
  if (!im.leaf_blocks(&leaves_in, &status)) return status;

  NdxBlockFile out;
  std::string temp;
  if (!im.create_new_file(&out, &temp, &status)) return status;
  NdxBlockWriter writer(out, 1);
  LeafFiller filler(writer, im.header);

  // Each entry once, in (key, record) order: the tree's, and the queued ones
  // before the first entry of the tree above them.
  NdxKey last_key(k);
  uint32_t last_record = 0;  // 0: nothing put yet
  bool in_order = true;
  auto put = [&](const uint8_t* key, uint32_t record) {
    if (last_record != 0) {
      const int c = im.compare_entries(last_key, last_record, {key, k}, record);
      if (c == 0) return;
      if (c > 0) in_order = false;
    }
    filler.add(key, record);
    std::memcpy(last_key.data(), key, k);
    last_record = record;
  };
  size_t q = 0;
  auto queued_key = [&](size_t i) { return keys.data() + size_t(order[i]) * k; };
  auto queued_before = [&](const uint8_t* key, uint32_t record) {
    while (q < m && im.compare_entries({queued_key(q), k}, records[order[q]], {key, k}, record) < 0) {
      put(queued_key(q), records[order[q]]);
      ++q;
    }
  };

  // The leaves, read a run of consecutive blocks at a time; a block changed
  // and not yet written is taken as it is held.
  std::vector<uint8_t> run;
  NdxNode leaf;
  std::string why;
  for (size_t i = 0; i < leaves_in.size() && in_order;) {
    size_t n = 1;
    const uint32_t first = leaves_in[i];
    const bool held = im.dirty.find(first) != nullptr;
    if (!held) {
      while (i + n < leaves_in.size() && n < kBlocksPerWrite && leaves_in[i + n] == first + n &&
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
      const NdxNode* node = nullptr;
      if (held) {
        node = im.dirty.find(first)->get();
      } else if (ndx_decode_node(std::span<const uint8_t>(run).subspan(j * kNdxBlockSize, kNdxBlockSize), im.header,
                                 &leaf, &why)) {
        node = &leaf;
      } else {
        status = im.corrupt("block " + std::to_string(first + j) + ": " + why);
        break;
      }
      if (!node->leaf) {
        status = im.corrupt("block " + std::to_string(first + j) + ": not a leaf at the level of the leaves");
        break;
      }
      for (size_t entry = 0; entry < node->records.size(); ++entry) {
        const uint8_t* key = node->keys.data() + entry * k;
        queued_before(key, node->records[entry]);
        put(key, node->records[entry]);
      }
    }
    if (!status.ok) break;
    i += n;
  }
  if (status.ok && !in_order) status = im.corrupt("entries out of order");
  if (!status.ok) {
    out = NdxBlockFile();
    ::unlink(temp.c_str());
    return status;
  }
  for (; q < m; ++q) put(queued_key(q), records[order[q]]);
  const size_t leaves = filler.finish();
  std::vector<uint8_t> tops = filler.take_tops();
  if (!writer.finish(&why) && why.empty()) why = "write error";
  return finish_tree(std::move(out), temp, std::move(tops), leaves, filler.record_bound(), Durability::at_next_sync,
                     std::move(why));
}

}  // namespace engine
