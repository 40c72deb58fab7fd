// The clock that DATE() and TIME() read: the local time of the machine, or a
// reading fixed by a test (or installed by a program that keeps its own clock).
#pragma once

namespace engine {

struct ExprClockReading {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

using expr_clock_fn = ExprClockReading (*)();

// Installs `now` as the clock; nullptr returns to the machine's local time.
void expr_set_clock(expr_clock_fn now);
ExprClockReading expr_clock_now();

}  // namespace engine
