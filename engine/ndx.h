// A dBASE III .NDX index file: one B-tree of fixed-length keys, each entry
// pointing at a record number.
//
// Keys are handed in already encoded: character keys as their blank-padded
// bytes (key_length of them), numeric and date keys as 8-byte little-endian
// IEEE doubles (dates as day numbers). Entries with equal keys are ordered by
// record number, so that (key, record) is unique and a changed record can find
// its old entry.
//
// The file is the only state that matters: a cursor is a path of block numbers
// and slots. All failures are returned as a Status with a message naming the
// file; nothing is written to a file whose header failed validation.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct NdxStatus {
  bool ok = true;
  std::string message;  // names the file and what is wrong
  static NdxStatus good() { return {}; }
  static NdxStatus bad(std::string m) { return {false, std::move(m)}; }
};

struct NdxHeader {
  uint32_t root = 0;           // block number of the root node
  uint32_t block_count = 0;    // blocks in the file, header included
  uint16_t key_length = 0;     // bytes of one key
  uint16_t keys_per_block = 0;
  bool numeric = false;        // key type: numeric/date (double) vs character
  uint16_t entry_size = 0;     // key length + 8, rounded up to a multiple of 4
  bool unique = false;
  std::string expression;      // the key expression as stored
};

class NdxFile {
 public:
  ~NdxFile();
  NdxFile(const NdxFile&) = delete;
  NdxFile& operator=(const NdxFile&) = delete;

  // Creates a new empty index (fails if `path` exists unless `overwrite`).
  static NdxStatus create(const std::string& path, const std::string& expression,
                          bool numeric, int key_length, bool unique,
                          std::unique_ptr<NdxFile>* out, bool overwrite = false);
  // Opens and validates the header (and, cheaply, the root block).
  static NdxStatus open(const std::string& path, std::unique_ptr<NdxFile>* out);

  const NdxHeader& header() const;
  const std::string& path() const;

  // Maintenance. insert/remove keep the tree balanced and the header current.
  NdxStatus insert(std::span<const uint8_t> key, uint32_t record);
  NdxStatus remove(std::span<const uint8_t> key, uint32_t record);
  // Replaces the whole tree with these entries (any order; sorted here),
  // written bottom-up with full leaves. Used by reindex and pack.
  NdxStatus rebuild(std::vector<std::pair<std::vector<uint8_t>, uint32_t>> entries);
  NdxStatus flush();

  // Cursor. Each returns the record number at the new position, or 0 when the
  // cursor falls off the end (past the last / before the first entry).
  uint32_t first();
  uint32_t last();
  uint32_t next();
  uint32_t prev();
  // Positions at the first entry whose key is >= `key`; sets *exact when the
  // key there equals `key`. Returns its record number, 0 past the last entry.
  uint32_t seek(std::span<const uint8_t> key, bool* exact);
  // Positions exactly at (key, record); false if there is no such entry.
  bool seek_entry(std::span<const uint8_t> key, uint32_t record);
  // The key at the cursor (empty when off the end).
  std::vector<uint8_t> current_key() const;
  // Any read error met by the cursor since the last call (cleared by reading).
  NdxStatus take_error();

  // Walks the whole tree: keys in order, every block reachable once, counts.
  // Fills `entries` with every (key, record) in order.
  NdxStatus check(std::vector<std::pair<std::vector<uint8_t>, uint32_t>>* entries) const;

  // Compares two encoded keys the way this index orders them.
  int compare(std::span<const uint8_t> a, std::span<const uint8_t> b) const;

 private:
  NdxFile();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Encodes a double as an 8-byte little-endian key.
std::vector<uint8_t> ndx_number_key(double value);
double ndx_key_number(std::span<const uint8_t> key);

}  // namespace engine
