// Today's date and the time of day, replaceable in tests.
#pragma once

struct ClockReading {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

ClockReading clock_now();
// Fixes the clock at `reading` (tests); nullptr returns to the real clock.
void clock_set_fixed(const ClockReading* reading);
