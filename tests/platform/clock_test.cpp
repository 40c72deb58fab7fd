/*
 * Pins the clock to a chosen reading and checks that clock_now() returns it, then passes nullptr
 * and checks that a plausible present-day reading comes back instead.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, AFixedReadingStandsUntilReleased) {
  const ClockReading fixed{2024, 2, 29, 23, 59, 58};
  clock_set_fixed(&fixed);
  const ClockReading now = clock_now();
  EXPECT_EQ(now.year, 2024);
  EXPECT_EQ(now.month, 2);
  EXPECT_EQ(now.day, 29);
  EXPECT_EQ(now.second, 58);
  clock_set_fixed(nullptr);
  const ClockReading real = clock_now();
  EXPECT_GE(real.year, 2025);
  EXPECT_GE(real.month, 1);
  EXPECT_LE(real.month, 12);
  EXPECT_GE(real.day, 1);
  EXPECT_LE(real.day, 31);
}

}  // namespace
