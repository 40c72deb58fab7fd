#include "engine/index_leaf_walk.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/ndx_format.h"

namespace engine {

namespace {

// The whole file, mapped read-only for one call.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size <= 0) return;
    size_ = size_t(st.st_size);
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
      size_ = 0;
      return;
    }
    bytes_ = static_cast<const uint8_t*>(p);
  }
  ~MappedFile() {
    if (bytes_) ::munmap(const_cast<uint8_t*>(bytes_), size_);
    if (fd_ >= 0) ::close(fd_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Block `n` whole, or empty when the file does not hold it.
  std::span<const uint8_t> block(uint64_t n) const {
    if (!bytes_ || (n + 1) * kNdxBlockSize > size_) return {};
    return {bytes_ + n * kNdxBlockSize, kNdxBlockSize};
  }

 private:
  int fd_ = -1;
  const uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
};

// Whether the file's header is the one the index holds: else the file is
// not what the index walks (not yet written, or replaced), and the cursor
// goes on.
bool same_header(const MappedFile& file, const NdxHeader& held) {
  NdxHeader h;
  std::string why;
  const std::span<const uint8_t> block = file.block(0);
  return !block.empty() && ndx_decode_header(block, &h, &why) && h.root == held.root &&
         h.block_count == held.block_count && h.key_length == held.key_length &&
         h.entry_size == held.entry_size && h.keys_per_block == held.keys_per_block &&
         h.numeric == held.numeric;
}

}  // namespace

LeafWalkResult ndx_walk_leaves(const std::string& path_name, const NdxHeader& header,
                               std::vector<std::pair<uint32_t, int>>& path,
                               std::vector<uint8_t>& key, std::span<uint32_t> out, uint32_t most) {
  LeafWalkResult result;
  const MappedFile file(path_name);
  if (!same_header(file, header)) {
    result.stopped = true;
    return result;
  }
  // The nodes of the path, decoded again for this call.
  std::vector<NdxNode> nodes;
  std::string why;
  const auto decode = [&](size_t depth, uint32_t block) {
    if (depth >= size_t(kNdxMaxDepth) || block < 1 || block >= header.block_count) return false;
    if (nodes.size() <= depth) nodes.resize(depth + 1);
    const std::span<const uint8_t> bytes = file.block(block);
    return !bytes.empty() && ndx_decode_node(bytes, header, &nodes[depth], &why);
  };
  const size_t k = header.key_length;
  const auto stop = [&] {
    result.stopped = true;
    return result;
  };
  // Down the first children from the block at `depth` to a leaf, standing
  // before its first entry.
  const auto descend = [&](size_t depth, uint32_t block) {
    for (;;) {
      if (!decode(depth, block)) return false;
      path.resize(depth + 1);
      path[depth] = {block, nodes[depth].leaf ? -1 : 0};
      if (nodes[depth].leaf) return true;
      block = nodes[depth].children[0];
      ++depth;
    }
  };
  if (path.empty()) {
    if (!descend(0, header.root)) return stop();
  } else {
    for (size_t depth = 0; depth < path.size(); ++depth)
      if (!decode(depth, path[depth].first) || nodes[depth].leaf != (depth + 1 == path.size()))
        return stop();
    // The path must still lead to the entry last given.
    const NdxNode& leaf = nodes[path.size() - 1];
    const int slot = path.back().second;
    if (slot < 0 || size_t(slot) >= leaf.records.size() || key.size() != k ||
        std::memcmp(leaf.keys.data() + size_t(slot) * k, key.data(), k) != 0)
      return stop();
  }
  // The key of the last entry given, kept as the walk leaves its leaf.
  const auto keep_key = [&](const NdxNode& leaf, int slot) {
    key.assign(leaf.keys.begin() + ptrdiff_t(size_t(slot) * k),
               leaf.keys.begin() + ptrdiff_t(size_t(slot + 1) * k));
  };
  // As the cursor's walk is bounded: a damaged tree that loops is stopped.
  uint64_t rounds = (uint64_t(header.block_count) + 2) * 4 * kNdxMaxDepth;
  bool given_here = false;  // an entry of the current leaf was given
  while (result.given < out.size()) {
    const size_t depth = path.size() - 1;
    const NdxNode& leaf = nodes[depth];
    int& slot = path[depth].second;
    if (size_t(slot + 1) < leaf.records.size()) {
      ++slot;
      given_here = true;
      const uint32_t record = leaf.records[size_t(slot)];
      out[result.given++] = record;
      if (record > most) break;
      continue;
    }
    if (given_here) keep_key(leaf, slot);
    given_here = false;
    if (rounds-- == 0) return stop();
    // Up to the first parent with a child to the right, and down it.
    size_t up = depth;
    bool found = false;
    while (up > 0) {
      --up;
      if (size_t(path[up].second + 1) < nodes[up].children.size()) {
        found = true;
        break;
      }
    }
    if (!found) {
      result.at_end = true;
      return result;
    }
    ++path[up].second;
    if (!descend(up + 1, nodes[up].children[size_t(path[up].second)])) return stop();
  }
  if (given_here) keep_key(nodes[path.size() - 1], path.back().second);
  return result;
}

}  // namespace engine
