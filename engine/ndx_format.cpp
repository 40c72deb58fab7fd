/*
 * Turns index blocks into NdxHeader and NdxNode values and back, and defines the order of keys.
 * The header comes first: its key length, entry size and keys per block, once checked, fix where
 * the node functions look for each entry, and those functions do not check them again. Decoding
 * stops at the first fault, gives a reason in `why` and returns false; encoding reports no errors
 * and expects consistent values.
 */
#include "engine/ndx_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

uint32_t get32(std::span<const uint8_t> b, size_t at) {
  // Each byte is widened before its shift, so a top byte of 0x80 or more does not land in the sign
  // bit of an int. The caller makes sure that at + 3 lies inside the block.
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t get16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

void put32(std::span<uint8_t> b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void put16(std::span<uint8_t> b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Returns false so that a decoder can report and leave in one statement; `why` may be null.
bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

}  // namespace

int ndx_compare_keys(bool numeric, std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (numeric) {
    const double x = ndx_key_number(a);
    const double y = ndx_key_number(b);
    // A NaN against 5 gives 1 - 0 = 1, and two NaNs give 0, so they count as equal keys.
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) - std::isnan(y);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const size_t n = std::min(a.size(), b.size());
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  // When one key is a prefix of the other, the shorter sorts first.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool ndx_decode_header(std::span<const uint8_t> block, NdxHeader* out, std::string* why) {
  if (block.size() < kNdxBlockSize) return fail(why, "header block is short");
  // Filled locally and moved out at the end, so a refused header leaves *out as it was.
  NdxHeader h;
  h.root = get32(block, 0);
  h.block_count = get32(block, 4);
  h.key_length = get16(block, 12);
  h.keys_per_block = get16(block, 14);
  const uint16_t type = get16(block, 16);
  h.entry_size = get16(block, 18);
  h.unique = block[23] != 0;

  if (type > 1) return fail(why, "unknown key type " + std::to_string(type));
  h.numeric = type == 1;
  if (h.key_length == 0) return fail(why, "key length 0");
  if (h.numeric && h.key_length != 8) {
    return fail(why, "numeric key length " + std::to_string(h.key_length) + " (must be 8)");
  }
  // Key length 10 needs (10 + 8 + 3) / 4 * 4 = 20 bytes an entry.
  if (h.entry_size != ndx_entry_size(h.key_length)) {
    return fail(why, "entry size " + std::to_string(h.entry_size) + " does not suit key length " +
                         std::to_string(h.key_length));
  }
  // Entries of 20 bytes give 504 / 20 = 25 keys. Key lengths up to 244 (entry size 252, two keys)
  // pass here, more than create() allows.
  const int most = ndx_max_keys(h.entry_size);
  if (most < 2) return fail(why, "key length " + std::to_string(h.key_length) + " too long for a block");
  if (h.keys_per_block < 2 || h.keys_per_block > most) {
    return fail(why, "keys per block " + std::to_string(h.keys_per_block) + " (at most " +
                         std::to_string(most) + " fit)");
  }
  // The smallest index has two blocks, the header and a root.
  if (h.block_count < 2) return fail(why, "block count " + std::to_string(h.block_count));
  if (h.root < 1 || h.root >= h.block_count) {
    return fail(why, "root block " + std::to_string(h.root) + " outside the " +
                         std::to_string(h.block_count) + " blocks");
  }
  const auto text = block.subspan(kNdxExpressionOffset);
  const auto end = std::find(text.begin(), text.end(), uint8_t{0});
  if (end == text.end()) return fail(why, "key expression has no end");
  if (end == text.begin()) return fail(why, "key expression is empty");
  for (auto it = text.begin(); it != end; ++it) {
    if (*it < 0x20 || *it > 0x7e) return fail(why, "key expression holds byte " + std::to_string(*it));
  }
  h.expression.assign(text.begin(), end);
  *out = std::move(h);
  return true;
}

NdxBlock ndx_encode_header(const NdxHeader& h) {
  NdxBlock b(kNdxBlockSize, 0);
  put32(b, 0, h.root);
  put32(b, 4, h.block_count);
  put16(b, 12, h.key_length);
  put16(b, 14, h.keys_per_block);
  put16(b, 16, h.numeric ? 1 : 0);
  put16(b, 18, h.entry_size);
  b[23] = h.unique ? 1 : 0;
  // The cut to kNdxMaxExpression leaves the block's last byte 0, the end that ndx_decode_header()
  // looks for.
  const size_t n = std::min(h.expression.size(), kNdxMaxExpression);
  std::memcpy(b.data() + kNdxExpressionOffset, h.expression.data(), n);
  return b;
}

bool ndx_decode_node(std::span<const uint8_t> block, const NdxHeader& h, NdxNode* out, std::string* why) {
  if (block.size() < kNdxBlockSize) return fail(why, "block is short");
  const uint32_t n = get32(block, 0);
  // This bound keeps every later read inside the block: n * e is at most 504, so the last child
  // pointer ends at 4 + 504 + 4 = 512 or before.
  if (n > h.keys_per_block) return fail(why, std::to_string(n) + " keys in a block");
  const size_t e = h.entry_size;
  const size_t k = h.key_length;
  // The first entry's child pointer tells an interior block from a leaf.
  const bool leaf = get32(block, 4) == 0;
  // An all-zero block therefore decodes as an empty leaf, which is how create() writes the first
  // root. From here on *out is changed even if decoding fails later.
  out->leaf = leaf;
  out->records.clear();
  out->children.clear();
  if (leaf) {
    // Room for a full leaf: an insert that fills it adds in place.
    out->keys.reserve(size_t(h.keys_per_block) * k);
    out->records.reserve(h.keys_per_block);
    out->records.resize(n);
  } else {
    out->children.resize(n + 1);
  }
  out->keys.resize(n * k);
  for (size_t i = 0; i < n; ++i) {
    const size_t at = 4 + i * e;
    std::memcpy(out->keys.data() + i * k, block.data() + at + 8, k);
    if (leaf) {
      // Only entry 0 decided that this is a leaf, so the others must agree.
      if (get32(block, at) != 0) return fail(why, "a leaf entry has a child");
      const uint32_t record = get32(block, at + 4);
      if (record == 0) return fail(why, "record number 0 in entry " + std::to_string(i));
      out->records[i] = record;
    } else {
      out->children[i] = get32(block, at);
    }
  }
  // Children outnumber keys by one; the last sits where entry n would start. With no keys that is
  // entry 0, the pointer tested above.
  if (!leaf) out->children[n] = get32(block, 4 + n * e);
  // Keys must not fall; numbers compared inline (a NaN, ordered apart,
  // by the general rule).
  for (size_t i = 1; i < n; ++i) {
    const uint8_t* a = out->keys.data() + (i - 1) * k;
    const uint8_t* b = a + k;
    int c;
    if (h.numeric && std::endian::native == std::endian::little) {
      double x, y;
      std::memcpy(&x, a, 8);
      std::memcpy(&y, b, 8);
      c = x == x && y == y ? (x > y) - (x < y) : ndx_compare_keys(true, out->key(i - 1, k), out->key(i, k));
    } else if (!h.numeric) {
      c = std::memcmp(a, b, k);
    } else {
      c = ndx_compare_keys(true, out->key(i - 1, k), out->key(i, k));
    }
    // Equal neighbours pass, since a key may occur for several records.
    if (c > 0) return fail(why, "keys out of order at entry " + std::to_string(i));
  }
  // A leaf has no children, so this loop does nothing for it. In an interior block it also catches
  // a child number of 0 after the first.
  for (const uint32_t c : out->children) {
    if (c < 1 || c >= h.block_count) {
      return fail(why, "child block " + std::to_string(c) + " outside the " + std::to_string(h.block_count) +
                           " blocks");
    }
  }
  return true;
}

void ndx_encode_node(const NdxNode& node, const NdxHeader& h, std::span<uint8_t> out) {
  // Clears entry padding and the space after the last entry, so no old bytes of the buffer reach
  // the file.
  std::fill(out.begin(), out.begin() + kNdxBlockSize, uint8_t{0});
  const size_t k = h.key_length;
  const size_t e = h.entry_size;
  // The count comes from the key bytes alone, so records (in a leaf) or children must hold at
  // least n elements.
  const size_t n = node.count(k);
  put32(out, 0, static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) {
    const size_t at = 4 + i * e;
    put32(out, at, node.leaf ? 0 : node.children[i]);
    put32(out, at + 4, node.leaf ? node.records[i] : 0);
    std::memcpy(out.data() + at + 8, node.keys.data() + i * k, k);
  }
  if (!node.leaf && node.children.size() > n) put32(out, 4 + n * e, node.children[n]);
}

}  // namespace engine
