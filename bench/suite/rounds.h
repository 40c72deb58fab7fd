// Figures of a measurement taken over several rounds: the median and the
// range, and the text the suite's table shows for them.
#pragma once

#include <string>
#include <vector>

namespace suite {

// Rounds of every measurement, engine and peers alike.
constexpr int kRounds = 5;

struct Rounds {
  std::vector<double> values;  // seconds (or another unit), one a round

  bool empty() const { return values.empty(); }
  double median() const;
  double low() const;
  double high() const;
};

// "0.123 s (0.120-0.130)"; in milliseconds below 0.1 s.
std::string show_seconds(const Rounds& r);
// "35x (31-40)": how many times `slow` takes as long as `fast`, the range
// from the slowest round of one against the fastest of the other.
std::string show_ratio(const Rounds& slow, const Rounds& fast);
// The medians' ratio.
double median_ratio(const Rounds& slow, const Rounds& fast);

}  // namespace suite
