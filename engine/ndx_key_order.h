// A key of up to eight bytes as an unsigned number in the index's order:
// two keys compare as their numbers do. Numbers: the double's bits turned
// so that they sort as integers (-0 as +0, a NaN above every number, as
// compare_keys orders them); text: its bytes big-endian, the key's length
// padded with 0 (keys of one index are all one length).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

namespace engine {

inline uint64_t ndx_number_order(std::span<const uint8_t> key) {
  uint64_t raw = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&raw, key.data(), 8);
  } else {
    for (size_t i = 0; i < 8; ++i) raw |= uint64_t(key[i]) << (8 * i);
  }
  const double d = std::bit_cast<double>(raw);
  if (std::isnan(d)) return ~uint64_t{0};
  const uint64_t bits = std::bit_cast<uint64_t>(d == 0 ? 0.0 : d);
  return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

inline uint64_t ndx_text_order(const uint8_t* key, size_t k) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i) v = v << 8 | (i < k ? key[i] : 0);
  return v;
}

// The same for a key inside an index block, where 8 bytes can be read from
// its start whatever its length (the bytes past the key are left out).
inline uint64_t ndx_text_order_in_block(const uint8_t* key, size_t k) {
  uint64_t v = 0;
  std::memcpy(&v, key, 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return k >= 8 ? v : v & ~(~uint64_t{0} >> (8 * k));
}

}  // namespace engine
