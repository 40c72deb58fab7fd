// Stored numbers are read by dividing their digits by a power of ten; where
// the processor has fused multiply-add the quotient comes from the
// reciprocal with one correction instead of a division. The two must agree
// bit for bit: every amount of up to seven digits with one to four
// decimals, and digits from all over the range with every number of
// decimals.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "engine/decimal_quotient.h"

namespace {

using engine::decimal_quotient;

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("fma")]] double fused(uint64_t digits, int decimals) { return decimal_quotient<true>(digits, decimals); }
#else
double fused(uint64_t digits, int decimals) { return decimal_quotient<false>(digits, decimals); }
#endif

TEST(DecimalQuotientTest, TheCorrectedReciprocalGivesTheCorrectlyRoundedQuotient) {
  if (!engine::has_fused_multiply_add()) {
    // The engine divides here: nothing else to compare.
    EXPECT_EQ(decimal_quotient<false>(12345, 2), 123.45);
    return;
  }
  long differ = 0;
  for (int decimals = 1; decimals <= 4; ++decimals) {
    for (uint64_t n = 0; n < 10'000'000; ++n) {
      if (fused(n, decimals) != decimal_quotient<false>(n, decimals)) ++differ;
    }
  }
  std::mt19937_64 random(20261225);
  for (int decimals = 0; decimals <= 22; ++decimals) {
    for (int i = 0; i < 200'000; ++i) {
      const uint64_t n = random() >> (11 + i % 40);  // below 2^53, of every size
      if (fused(n, decimals) != decimal_quotient<false>(n, decimals)) ++differ;
    }
  }
  EXPECT_EQ(differ, 0);
}

// The engine asks the processor itself; the compiler's own table of its
// features must agree.
TEST(DecimalQuotientTest, FusedMultiplyAddIsFoundAsTheCompilerFindsIt) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  EXPECT_EQ(engine::has_fused_multiply_add(), __builtin_cpu_supports("fma") != 0);
#else
  EXPECT_FALSE(engine::has_fused_multiply_add());
#endif
}

}  // namespace
