// The double nearest to a stored number's digits divided by its power of
// ten ("123.45": 12345 / 10^2), as a correctly rounded division gives it.
//
// A division waits a long time for its result, and reading the four amounts
// of a posting needs four. Where the processor has fused multiply-add, the
// quotient is taken from the reciprocal instead, q = n * (1 / p), and made
// exact by one correction with the remainder n - q * p, which one fused
// operation gives without rounding: q + (n - q * p) * (1 / p), rounded once,
// is the correctly rounded n / p (Markstein's theorem; the engine's tests
// compare the two over many millions of digits).
#pragma once

#include <cstdint>

namespace engine {

// 10^0 .. 10^22: every one exact in a double.
inline constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Their reciprocals, each the nearest double to 10^-k, as the correction
// needs.
inline constexpr auto kTenths = [] {
  struct Table {
    double value[23];
  } t{};
  for (int k = 0; k < 23; ++k) t.value[k] = 1.0 / kExactTens[k];
  return t;
}();

// Whether this processor has fused multiply-add.
bool has_fused_multiply_add();

// digits / 10^decimals for whole numbers below 2^53 and 0 <= decimals <= 22.
// kFused: by the corrected reciprocal, for code compiled for fused
// multiply-add only (a function with [[gnu::target("fma")]] that this is
// inlined into); else by a division.
template <bool kFused>
[[gnu::always_inline]] inline double decimal_quotient(uint64_t digits, int decimals) {
  const double n = double(digits);
  if constexpr (kFused) {
    const double inverse = kTenths.value[decimals];
    const double q = n * inverse;
    return __builtin_fma(__builtin_fma(-q, kExactTens[decimals], n), inverse, q);
  } else {
    return n / kExactTens[decimals];
  }
}

}  // namespace engine
