/*
 * Works out the median and range of a set of rounds and formats them for a table; an empty set
 * gives 0 as a figure and "-" as text.
 */
#include "bench/suite/rounds.h"

#include <algorithm>
#include <cstdio>

namespace suite {

double Rounds::median() const {
  if (values.empty()) return 0;
  // A copy is sorted, so `values` keeps the order of the rounds.
  std::vector<double> v = values;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  // An even count averages the middle two: 1, 2, 3, 10 gives 2.5.
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Rounds::low() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
double Rounds::high() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }

std::string show_seconds(const Rounds& r) {
  if (r.empty()) return "-";
  char text[96];
  // The slowest round picks the unit for all three figures, so 0.09 and 0.11 both show in seconds.
  if (r.high() < 0.1) {
    std::snprintf(text, sizeof text, "%.2f ms (%.2f-%.2f)", r.median() * 1e3, r.low() * 1e3, r.high() * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.3f s (%.3f-%.3f)", r.median(), r.low(), r.high());
  }
  return text;
}

double median_ratio(const Rounds& slow, const Rounds& fast) {
  return fast.median() > 0 ? slow.median() / fast.median() : 0;
}

std::string show_ratio(const Rounds& slow, const Rounds& fast) {
  if (slow.empty() || fast.empty() || fast.low() <= 0) return "-";
  char text[64];
  // With slow 8-12 and fast 2-4 the range is 8/4 = 2 to 12/2 = 6.
  const double m = median_ratio(slow, fast), lo = slow.low() / fast.high(), hi = slow.high() / fast.low();
  const char* format = m >= 10 ? "%.0fx (%.0f-%.0f)" : "%.2fx (%.2f-%.2f)";
  std::snprintf(text, sizeof text, format, m, lo, hi);
  return text;
}

}  // namespace suite
