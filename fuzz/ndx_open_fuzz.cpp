// Fuzzes opening an index file: any bytes must give a clean error or an
// index that can be checked, walked both ways, searched and changed without
// a crash, and a file refused on opening must be left exactly as it was.
//
// Built and run by scripts/fuzz; its saved inputs are replayed as a test.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ndx.h"

namespace {

std::string scratch_path() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() /
                     ("ndx_open_fuzz." + std::to_string(::getpid()) + ".ndx")).string();
    return p;
  }();
  return path;
}

std::vector<uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = scratch_path();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::unique_ptr<engine::NdxFile> ndx;
  engine::NdxStatus st = engine::NdxFile::open(path, &ndx);
  if (!st.ok) {
    if (ndx || st.message.find(path) == std::string::npos) std::abort();
    if (read_all(path) != std::vector<uint8_t>(data, data + size)) std::abort();
    return 0;
  }
  std::vector<std::pair<std::vector<uint8_t>, uint32_t>> entries;
  const bool sound = ndx->check(&entries).ok;

  // Walks are bounded by the entries the checker saw (or the blocks).
  const size_t limit = sound ? entries.size() + 2 : size_t{ndx->header().block_count} * 64 + 64;
  size_t steps = 0;
  for (uint32_t r = ndx->first(); r != 0 && steps < limit; r = ndx->next()) ++steps;
  if (sound && steps != entries.size()) std::abort();
  steps = 0;
  for (uint32_t r = ndx->last(); r != 0 && steps < limit; r = ndx->prev()) ++steps;
  if (sound && steps != entries.size()) std::abort();
  (void)ndx->take_error();

  const std::vector<uint8_t> key =
      ndx->header().numeric ? engine::ndx_number_key(1) : std::vector<uint8_t>(ndx->header().key_length, 'M');
  bool exact = false;
  ndx->seek(key, &exact);
  ndx->seek_entry(key, 1);
  (void)ndx->take_error();

  const std::vector<uint8_t> before = read_all(path);
  const bool added = ndx->insert(key, 0x7fffffff).ok;
  if (!added && !sound && read_all(path) != before) std::abort();
  if (added) {
    if (!ndx->remove(key, 0x7fffffff).ok && sound) std::abort();
  }
  if (sound && !ndx->check(nullptr).ok) std::abort();
  // What the changes left, once written back, is a sound file to a fresh
  // reader too.
  if (sound && added) {
    if (!ndx->flush().ok) std::abort();
    std::unique_ptr<engine::NdxFile> again;
    if (!engine::NdxFile::open(path, &again).ok || !again->check(nullptr).ok) std::abort();
  }
  ndx.reset();
  std::remove(path.c_str());
  return 0;
}
