// Opening and creating index files, the header, keys, and the machinery of
// a change (stage blocks, write them when the change has succeeded).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/dbf_file.h"
#include "engine/ndx_impl.h"

namespace engine {

// ---- Impl ------------------------------------------------------------------

NdxStatus NdxFile::Impl::corrupt(const std::string& what) const {
  return NdxStatus::damage(path + ": index file is damaged: " + what);
}

NdxStatus NdxFile::Impl::failure(const std::string& what) const { return NdxStatus::bad(path + ": " + what); }

NdxStatus NdxFile::Impl::refuse_change() const {
  if (!failed_write.empty())
    return failure("not changed: an earlier write to it failed (" + failed_write +
                   "); reindex to repair it");
  return corrupt("rebuild the index before changing it");
}

NdxNodeRef NdxFile::Impl::load_uncached(uint32_t block, NdxStatus* status) { return load_keeping(block, true, status); }

NdxNodeRef NdxFile::Impl::load_keeping(uint32_t block, bool keep, NdxStatus* status) {
  if (block < 1 || block >= header.block_count) {
    *status = corrupt("block " + std::to_string(block) + " outside the " + std::to_string(header.block_count) +
                      " blocks");
    return nullptr;
  }
  if (changing) {
    for (const auto& [b, node] : pending) {
      if (b == block) return node;
    }
  }
  if (const NdxNodeRef* hit = cache.find(block)) return *hit;
  if (const NdxNodeRef* held = dirty.find(block)) {
    if (keep) cache.put(block, *held);
    return *held;
  }
  NdxBlock bytes(kNdxBlockSize);
  std::string why;
  if (!file.read(block, bytes, &why)) {
    *status = corrupt(why);
    return nullptr;
  }
  auto node = std::make_shared<NdxNode>();
  if (!ndx_decode_node(bytes, header, node.get(), &why)) {
    *status = corrupt("block " + std::to_string(block) + ": " + why);
    return nullptr;
  }
  if (keep) cache.put(block, node);
  return node;
}

bool NdxFile::Impl::normalize(std::span<const uint8_t> key, NdxKey* out, NdxStatus* status) const {
  if (header.numeric) {
    if (key.size() != 8) {
      *status = failure("a numeric key is 8 bytes, not " + std::to_string(key.size()));
      return false;
    }
  }
  // Into the buffer as it stands (its size is mostly the key length already).
  const size_t k = key_length();
  const size_t n = std::min(key.size(), k);
  out->resize(k);
  if (n > 0) std::memcpy(out->data(), key.data(), n);
  if (n < k) std::memset(out->data() + n, ' ', k - n);
  return true;
}

NdxNode* NdxFile::Impl::change_in_place(uint32_t block, const NdxNodeRef& node) {
  long holders = 1;  // the caller
  const NdxNodeRef* cached = cache.find(block);
  if (cached && cached->get() == node.get()) ++holders;
  const NdxNodeRef* held = dirty.find(block);
  if (held && held->get() == node.get()) ++holders;
  if (node.use_count() != holders) return nullptr;
  if (!held || held->get() != node.get()) dirty.put(block, node);
  if (!cached || cached->get() != node.get()) cache.put(block, node);
  // Every node is made by load() or stage() as a non-const NdxNode.
  return const_cast<NdxNode*>(node.get());
}

void NdxFile::Impl::begin_change() {
  pending.clear();
  released.clear();
  header_before = header;
  free_before = free_blocks;
  changing = true;
}

void NdxFile::Impl::stage(uint32_t block, NdxNode node) {
  // Not a const object: an insert may later change it in place (see
  // change_in_place).
  NdxNodeRef made = std::make_shared<NdxNode>(std::move(node));
  for (auto& [b, held] : pending) {
    if (b == block) {
      held = std::move(made);
      return;
    }
  }
  pending.emplace_back(block, std::move(made));
}

uint32_t NdxFile::Impl::allocate() {
  if (!free_blocks.empty()) {
    const uint32_t b = free_blocks.back();
    free_blocks.pop_back();
    return b;
  }
  return header.block_count++;
}

void NdxFile::Impl::release(uint32_t block) {
  released.push_back(block);
  append_hints.leaf_changed(block);
}

NdxStatus NdxFile::Impl::commit() {
  for (auto& [block, node] : pending) {
    if (std::find(released.begin(), released.end(), block) != released.end()) continue;
    if (cache_changes) cache.put(block, node);
    else cache.erase(block);  // read from the dirty set until written
    dirty.put(block, std::move(node));
  }
  for (const uint32_t b : released) {
    // A block cut out of the tree need not reach the disk.
    cache.erase(b);
    dirty.erase(b);
    free_blocks.push_back(b);
  }
  if (header.root != header_before.root || header.block_count != header_before.block_count) header_dirty = true;
  pending.clear();
  released.clear();
  changing = false;
  if (dirty.size() > kNdxDirtyLimit) return write_back();
  return NdxStatus::good();
}

NdxStatus NdxFile::Impl::write_back() {
  if (dirty.empty() && !header_dirty) return NdxStatus::good();
  std::string why;
  auto give_up = [&] {
    // Part of the tree may be on disk: only a rebuild can be trusted now.
    // What is dirty stays, so that reads still see the tree as changed.
    damaged = true;
    write_failed = true;
    failed_write = why;
    return failure(why);
  };
  // Blocks first, in runs of consecutive numbers, each in one write; the
  // header that reaches them last.
  // (A run is written at most kWriteBlocks at a time.)
  constexpr size_t kWriteBlocks = 256;
  std::vector<uint8_t> run;
  run.reserve(std::min(dirty.size(), kWriteBlocks) * kNdxBlockSize);
  uint32_t run_start = 0;
  auto write_run = [&] {
    const bool ok = run.empty() || file.write(run_start, run, &why);
    run.clear();
    return ok;
  };
  for (const auto& [block, node] : dirty.in_order()) {
    if (!run.empty() && (block != run_start + run.size() / kNdxBlockSize || run.size() == kWriteBlocks * kNdxBlockSize)) {
      if (!write_run()) return give_up();
    }
    if (run.empty()) run_start = block;
    run.resize(run.size() + kNdxBlockSize);
    ndx_encode_node(*node, header, std::span<uint8_t>(run).subspan(run.size() - kNdxBlockSize));
  }
  if (!write_run()) return give_up();
  if (header.block_count > file_blocks) {
    if (!file.resize(header.block_count, &why)) return give_up();
    file_blocks = header.block_count;
  }
  if (header_dirty && !file.write(0, ndx_encode_header(header), &why)) return give_up();
  dirty.clear();
  header_dirty = false;
  write_failed = false;
  return NdxStatus::good();
}

void NdxFile::Impl::abandon(bool corruption) {
  forget_leaf_hints();
  // Blocks of a failed write may be half on disk: forget what we cached.
  for (const auto& [block, node] : pending) cache.erase(block);
  pending.clear();
  released.clear();
  header = header_before;
  free_blocks = free_before;
  changing = false;
  if (corruption) damaged = true;
  reset_cursor();
}

// ---- NdxFile -----------------------------------------------------------------

NdxFile::NdxFile() : impl_(std::make_unique<Impl>()) {}
// Whatever is still dirty goes to the file; a failure here has no one left
// to hear it (callers flush first to hear it).
NdxFile::~NdxFile() {
  if (impl_ && !impl_->file.read_only()) {
    apply_queue();
    impl_->write_back();
  }
}

NdxStatus NdxFile::create(const std::string& path, const std::string& expression, bool numeric, int key_length,
                          bool unique, std::unique_ptr<NdxFile>* out, bool overwrite) {
  auto bad = [&path](const std::string& what) { return NdxStatus::bad(path + ": " + what); };
  if (expression.empty() || expression.size() > kNdxMaxExpression) return bad("key expression length");
  for (const char c : expression) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
      return bad("key expression holds a byte that is not printable");
    }
  }
  if (numeric ? key_length != 8 : (key_length < 1 || key_length > kNdxMaxKeyLength)) {
    return bad("key length " + std::to_string(key_length) + " is not allowed");
  }
  std::unique_ptr<NdxFile> ndx(new NdxFile());
  Impl& im = *ndx->impl_;
  im.path = path;
  NdxHeader& h = im.header;
  h.root = 1;
  h.block_count = 2;
  h.key_length = static_cast<uint16_t>(key_length);
  h.numeric = numeric;
  h.entry_size = static_cast<uint16_t>(ndx_entry_size(key_length));
  h.keys_per_block = static_cast<uint16_t>(ndx_max_keys(h.entry_size));
  h.unique = unique;
  h.expression = expression;

  std::string why;
  if (!im.file.create(path, overwrite, &why)) return bad(why);
  NdxBlock bytes = ndx_encode_header(h);
  bytes.resize(2 * kNdxBlockSize, 0);  // block 1: the empty root leaf
  if (!im.file.write(0, bytes, &why) || !im.file.resize(2, &why)) return bad(why);
  im.file_blocks = 2;
  im.record_bound = 0;  // empty
  im.append_hints.configure(h.numeric, h.key_length);
  *out = std::move(ndx);
  return NdxStatus::good();
}

NdxStatus NdxFile::open(const std::string& path, std::unique_ptr<NdxFile>* out) {
  auto bad = [&path](const std::string& what) { return NdxStatus::bad(path + ": " + what); };
  std::unique_ptr<NdxFile> ndx(new NdxFile());
  Impl& im = *ndx->impl_;
  im.path = path;
  std::string why;
  if (!im.file.open(path, &why)) return bad(why);
  if (!im.file.size_in_blocks(&im.file_blocks, &why)) return bad(why);
  NdxBlock bytes(kNdxBlockSize);
  if (im.file_blocks < 1 || !im.file.read(0, bytes, &why)) return im.corrupt("no header block");
  if (!ndx_decode_header(bytes, &im.header, &why)) return im.corrupt(why);
  if (im.header.block_count > im.file_blocks) {
    return im.corrupt("the header counts " + std::to_string(im.header.block_count) + " blocks but the file holds " +
                      std::to_string(im.file_blocks));
  }
  NdxStatus status;
  if (!im.load(im.header.root, &status)) return status;
  im.append_hints.configure(im.header.numeric, im.header.key_length);
  *out = std::move(ndx);
  return NdxStatus::good();
}

const NdxHeader& NdxFile::header() const { return impl_->header; }
const std::string& NdxFile::path() const { return impl_->path; }

NdxStatus NdxFile::flush() {
  if (NdxStatus st = apply_queue(); !st.ok) return st;
  return impl_->write_back();
}

uint32_t NdxFile::replacements() const { return impl_->replacements; }

NdxStatus NdxFile::sync() {
  std::string why;
  if (!impl_->file.sync_written(&why)) return impl_->failure(why);
  // A new file renamed into place since the last sync: the rename too.
  if (impl_->rename_unsynced) {
    if (!dbf_sync_folder(impl_->path)) return impl_->failure("cannot sync its folder");
    impl_->rename_unsynced = false;
  }
  return NdxStatus::good();
}

bool NdxFile::dirty() const {
  return !impl_->queued_records.empty() ||
         (!impl_->write_failed && (!impl_->dirty.empty() || impl_->header_dirty));
}

int NdxFile::compare(std::span<const uint8_t> a, std::span<const uint8_t> b) const {
  return impl_->compare_keys(a, b);
}

std::vector<uint8_t> ndx_number_key(double value) {
  if (value == 0) value = 0;  // -0 and +0 are one key
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  std::vector<uint8_t> key(8);
  for (size_t i = 0; i < 8; ++i) key[i] = static_cast<uint8_t>(bits >> (8 * i));
  return key;
}

double ndx_key_number(std::span<const uint8_t> key) {
  if (key.size() < 8) return 0;
  uint64_t bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, key.data(), 8);
  } else {
    for (size_t i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(key[i]) << (8 * i);
  }
  return std::bit_cast<double>(bits);
}

}  // namespace engine
