// Helpers for the index tests: a scratch folder removed afterwards, and
// small tools to read and damage files on purpose.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ndx.h"

namespace ndx_test {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "plaxon-ndx-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy of the
    // pattern.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
  }
  ~ScratchDir() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the folder while the other object still uses it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string file(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

 private:
  std::string path_;
};

inline std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream-buffer iterators take every byte, whitespace included; a file that can't be opened
  // reads as empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stores v low byte first: 5000 (0x1388) becomes 88 13 00 00. The caller must ensure at + 4 is
// within b.
inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline std::vector<uint8_t> text_key(const std::string& s) { return {s.begin(), s.end()}; }

using Entries = std::vector<std::pair<std::vector<uint8_t>, uint32_t>>;

// Every entry in cursor order, walked with first()/next().
inline Entries walk_forward(engine::NdxFile& ndx) {
  Entries out;
  // Record 0 ends the walk, at the end or on damage alike, so check take_error() to tell them
  // apart.
  for (uint32_t r = ndx.first(); r != 0; r = ndx.next()) out.emplace_back(ndx.current_key(), r);
  return out;
}

inline Entries walk_backward(engine::NdxFile& ndx) {
  Entries out;
  for (uint32_t r = ndx.last(); r != 0; r = ndx.prev()) out.emplace_back(ndx.current_key(), r);
  // Reversed, so the result compares directly with walk_forward().
  return {out.rbegin(), out.rend()};
}

}  // namespace ndx_test
