// Writing a new index file's blocks in order, from a first block up: each
// block is encoded into a buffer, and the buffer goes to the file in one
// write when it holds kBlocksPerWrite blocks (and at the end). Each MiB
// written is sent on to the disk at once, so that the sync that makes the
// file lasting finds little left to wait for.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/ndx_block_file.h"
#include "engine/ndx_format.h"

namespace engine {

constexpr size_t kBlocksPerWrite = 256;  // 128 KiB a write

// Collects encoded blocks and writes them in runs of consecutive blocks;
// add() gives the next block, cleared, to fill in.
// `unobserved`: for one of several threads writing parts of one new file,
// whose writes the caller tells of afterwards (writes(); see
// NdxBlockFile::write_unobserved).
class NdxBlockWriter {
 public:
  NdxBlockWriter(NdxBlockFile& file, uint32_t first, bool unobserved = false)
      : file_(file), next_(first), start_(first), unobserved_(unobserved) {
    buffer_.reserve(kBlocksPerWrite * kNdxBlockSize);
  }
  uint32_t next_block() const { return next_; }
  size_t writes() const { return writes_; }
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
    if (ok_ && !buffer_.empty()) {
      ok_ = unobserved_ ? file_.write_unobserved(start_, buffer_, &why_) : file_.write(start_, buffer_, &why_);
      ++writes_;
    }
    if (ok_ && next_ - sent_ >= kBlocksPerSend) {
      file_.start_sync(sent_, size_t(next_ - sent_) * kNdxBlockSize);
      sent_ = next_;
    }
    start_ = next_;
    buffer_.clear();
  }
  static constexpr uint32_t kBlocksPerSend = 2048;  // a MiB
  NdxBlockFile& file_;
  uint32_t next_;
  uint32_t start_;
  uint32_t sent_ = start_;  // the blocks below it are on their way to the disk
  bool unobserved_;
  size_t writes_ = 0;
  std::vector<uint8_t> buffer_;
  bool ok_ = true;
  std::string why_;
};

}  // namespace engine
