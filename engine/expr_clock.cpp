/*
 * Answers each request for the current date and time from one global function pointer, or from the
 * machine's local time while that pointer is null.
 */
#include "engine/expr_clock.h"

#include <ctime>

namespace engine {
namespace {

expr_clock_fn g_clock = nullptr;

ExprClockReading local_time() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // std::tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

void expr_set_clock(expr_clock_fn now) { g_clock = now; }

ExprClockReading expr_clock_now() { return g_clock ? g_clock() : local_time(); }

}  // namespace engine
