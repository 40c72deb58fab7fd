// Building a whole index at once (reindex, pack): sort the entries in
// memory, then write the tree bottom-up, level by level, in long sequential
// writes. Leaves are filled to the brim; each interior level groups the
// blocks below it, the last group never left with a single child. The root
// is the last block written, and the header last of all.
#include <algorithm>
#include <cstring>

#include "engine/ndx_impl.h"

namespace engine {
namespace {

constexpr size_t kBlocksPerWrite = 256;  // 128 KiB a write

// Collects encoded blocks and writes them in runs of consecutive blocks.
class BlockWriter {
 public:
  BlockWriter(NdxBlockFile& file, uint32_t first) : file_(file), next_(first), start_(first) {
    buffer_.reserve(kBlocksPerWrite * kNdxBlockSize);
  }
  uint32_t next_block() const { return next_; }
  std::span<uint8_t> add() {
    if (buffer_.size() >= kBlocksPerWrite * kNdxBlockSize) flush_buffer();
    buffer_.resize(buffer_.size() + kNdxBlockSize);
    ++next_;
    return std::span<uint8_t>(buffer_).subspan(buffer_.size() - kNdxBlockSize);
  }
  bool finish(std::string* why) {
    flush_buffer();
    if (!ok_ && why) *why = why_;
    return ok_;
  }

 private:
  void flush_buffer() {
    if (ok_ && !buffer_.empty()) ok_ = file_.write(start_, buffer_, &why_);
    start_ = next_;
    buffer_.clear();
  }
  NdxBlockFile& file_;
  uint32_t next_;
  uint32_t start_;
  std::vector<uint8_t> buffer_;
  bool ok_ = true;
  std::string why_;
};

void put32(std::span<uint8_t> b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

NdxStatus NdxFile::rebuild(std::vector<std::pair<std::vector<uint8_t>, uint32_t>> entries) {
  Impl& im = *impl_;
  if (im.file.read_only()) return im.failure("the file is read-only");
  const size_t k = im.key_length();
  const size_t e = im.header.entry_size;
  const size_t most = im.header.keys_per_block;
  NdxStatus status;

  for (auto& [key, record] : entries) {
    if (record == 0) return im.failure("record number 0 cannot be indexed");
    if (im.header.numeric) {
      if (key.size() != 8) return im.failure("a numeric key is 8 bytes, not " + std::to_string(key.size()));
    } else {
      key.resize(k, ' ');
    }
  }
  if (im.header.numeric) {
    std::sort(entries.begin(), entries.end(), [&im](const auto& a, const auto& b) {
      return im.compare_entries(a.first, a.second, b.first, b.second) < 0;
    });
  } else {
    std::sort(entries.begin(), entries.end(), [k](const auto& a, const auto& b) {
      const int c = std::memcmp(a.first.data(), b.first.data(), k);
      return c != 0 ? c < 0 : a.second < b.second;
    });
  }
  size_t count = entries.size();
  if (count > 0) {
    // Equal (key, record) pairs are one entry; a unique index keeps the
    // first record of each key.
    size_t out = 1;
    for (size_t i = 1; i < count; ++i) {
      const auto& prev = entries[out - 1];
      const int c = im.compare_keys(prev.first, entries[i].first);
      if (c == 0 && (im.header.unique || prev.second == entries[i].second)) continue;
      if (out != i) entries[out] = std::move(entries[i]);
      ++out;
    }
    count = out;
  }

  im.reset_cursor();
  im.cache.clear();
  im.free_blocks.clear();
  BlockWriter writer(im.file, 1);

  // Leaves. `level` keeps each block written and its highest key.
  struct Written {
    uint32_t block;
    NdxKey top;
  };
  std::vector<Written> level;
  level.reserve(count / most + 1);
  size_t i = 0;
  do {
    const size_t n = std::min(most, count - i);
    const uint32_t block = writer.next_block();
    std::span<uint8_t> out = writer.add();
    put32(out, 0, static_cast<uint32_t>(n));
    for (size_t j = 0; j < n; ++j) {
      const size_t at = 4 + j * e;
      put32(out, at + 4, entries[i + j].second);
      std::memcpy(out.data() + at + 8, entries[i + j].first.data(), k);
    }
    level.push_back({block, n ? entries[i + n - 1].first : NdxKey(k, 0)});
    i += n;
  } while (i < count);

  // Interior levels until one block is left: the root.
  while (level.size() > 1) {
    const size_t fan = most + 1;
    std::vector<size_t> sizes(level.size() / fan, fan);
    if (const size_t rest = level.size() % fan) sizes.push_back(rest);
    if (sizes.size() > 1 && sizes.back() == 1) {
      --sizes[sizes.size() - 2];
      ++sizes.back();
    }
    std::vector<Written> upper;
    upper.reserve(sizes.size());
    size_t from = 0;
    for (const size_t children : sizes) {
      const uint32_t block = writer.next_block();
      std::span<uint8_t> out = writer.add();
      const size_t n = children - 1;
      put32(out, 0, static_cast<uint32_t>(n));
      for (size_t j = 0; j < children; ++j) {
        const size_t at = 4 + j * e;
        put32(out, at, level[from + j].block);
        if (j < n) std::memcpy(out.data() + at + 8, level[from + j].top.data(), k);
      }
      upper.push_back({block, level[from + children - 1].top});
      from += children;
    }
    level = std::move(upper);
  }

  std::string why;
  NdxHeader h = im.header;
  h.root = level.front().block;
  h.block_count = writer.next_block();
  if (!writer.finish(&why) || !im.file.resize(h.block_count, &why) ||
      !im.file.write(0, ndx_encode_header(h), &why)) {
    // The old tree is partly overwritten: only another rebuild can help.
    im.damaged = true;
    return im.failure(why);
  }
  im.header = h;
  im.file_blocks = h.block_count;
  im.damaged = false;
  return NdxStatus::good();
}

}  // namespace engine
