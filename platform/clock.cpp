// The clock: the local time, or a fixed reading that tests set.
#include "platform/clock.h"

#include <ctime>
#include <optional>

namespace {
std::optional<ClockReading>& fixed_reading() {
  static std::optional<ClockReading> r;
  return r;
}
}  // namespace

ClockReading clock_now() {
  if (fixed_reading()) return *fixed_reading();
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return ClockReading{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

void clock_set_fixed(const ClockReading* reading) {
  if (reading)
    fixed_reading() = *reading;
  else
    fixed_reading().reset();
}
