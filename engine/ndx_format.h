// The on-disk layout of a .NDX file: the header block and the node blocks,
// decoded into plain records and encoded back. Nothing here touches a file;
// every decoder treats its bytes as untrusted and says what is wrong.
//
// Header block (block 0), all numbers little-endian:
//
//   OFFSET SIZE DESCRIPTION
//        0    4 root block number (1 or more)
//        4    4 blocks in the file, header included (the next block to add)
//        8    4 reserved, 0
//       12    2 key length in bytes (8 for numeric and date keys)
//       14    2 most keys in one block: (512 - 8) / entry size
//       16    2 key type: 0 character, 1 numeric or date (8-byte IEEE double)
//       18    2 entry size: key length + 8, rounded up to a multiple of 4
//       20    2 reserved, 0
//       22    1 reserved, 0
//       23    1 unique flag: 1 keeps only the first record of each key
//       24  488 key expression, ASCII, ended by a NUL
//
// Node block (blocks 1 and up):
//
//   OFFSET SIZE DESCRIPTION
//        0    4 number of keys in the block (n)
//        4    e entry 0, then entry 1 ... each `entry size` (e) bytes
//
// Entry:
//
//   OFFSET SIZE DESCRIPTION
//        0    4 child block number (0 in a leaf)
//        4    4 record number (leaf; 0 in an interior block)
//        8    k key (k = key length); the rest of the entry is 0
//
// A leaf holds n entries with their record numbers. An interior block holds
// n keys and n + 1 children: entry n carries only the last child. The key of
// entry i is the highest key in child i's subtree, so child i holds keys up
// to key i and the last child holds the keys above key n - 1.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/ndx.h"

namespace engine {

constexpr size_t kNdxBlockSize = 512;
constexpr size_t kNdxExpressionOffset = 24;
constexpr size_t kNdxMaxExpression = kNdxBlockSize - kNdxExpressionOffset - 1;
constexpr int kNdxMaxKeyLength = 100;     // what we create
constexpr int kNdxMaxDepth = 32;          // deeper than any tree of 2^32 entries

using NdxBlock = std::vector<uint8_t>;    // always kNdxBlockSize bytes

constexpr int ndx_entry_size(int key_length) { return (key_length + 8 + 3) / 4 * 4; }
// The last child pointer of an interior block must fit after the keys.
constexpr int ndx_max_keys(int entry_size) {
  return entry_size > 0 ? static_cast<int>((kNdxBlockSize - 8) / static_cast<size_t>(entry_size)) : 0;
}

// One node, decoded. Keys are stored back to back, key_length bytes each.
struct NdxNode {
  bool leaf = true;
  std::vector<uint8_t> keys;
  std::vector<uint32_t> records;   // leaf: one per key
  std::vector<uint32_t> children;  // interior: one more than the keys
  // Not stored: the slot the last insert into this leaf took (-1: none
  // known). Only the choice of where a full leaf splits looks at it.
  int last_insert = -1;

  size_t count(size_t key_length) const { return key_length ? keys.size() / key_length : 0; }
  std::span<const uint8_t> key(size_t i, size_t key_length) const {
    return std::span<const uint8_t>(keys).subspan(i * key_length, key_length);
  }
};

// Orders two keys of an index: numbers as numbers (a NaN from a damaged
// file above every number, so the order stays total), text byte by byte.
int ndx_compare_keys(bool numeric, std::span<const uint8_t> a, std::span<const uint8_t> b);

// Checks and decodes block 0. `why` gets a short reason on failure.
bool ndx_decode_header(std::span<const uint8_t> block, NdxHeader* out, std::string* why);
NdxBlock ndx_encode_header(const NdxHeader& header);

// Decodes a node block; child numbers must lie in 1 .. block_count - 1, keys
// must not fall, and a leaf holds no record 0. (The order of records among
// equal keys is left to the checker: a reader can still walk such a block.)
bool ndx_decode_node(std::span<const uint8_t> block, const NdxHeader& header, NdxNode* out,
                     std::string* why);
// Encodes into `out` (kNdxBlockSize bytes, cleared here).
void ndx_encode_node(const NdxNode& node, const NdxHeader& header, std::span<uint8_t> out);

}  // namespace engine
