// The chart of nominal codes behind the profit and loss account and the
// balance sheet: each band of nominal codes (NL_NO, inclusive) and the line
// of the statements it feeds. Held as data so that the statements can be read
// against it; the codes no band claims (below 0, above 899) count as suspense
// items, like codes 0 and 440 to 499.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "reports/exact_money.h"

struct NominalBand {
  int low, high;     // codes, inclusive
  const char* line;  // the statement line it feeds
};

// The bands in code order; the last one stands for every code outside 0 to
// 899 (its bounds are not codes).
std::span<const NominalBand> nominal_chart();
inline constexpr size_t kNominalBandCount = 45;

// The index in nominal_chart() of the band holding `code`.
size_t nominal_band_of(long code);

// One total per band, exact (exact_money.h), with the sums the statements
// print.
struct NominalBandTotals {
  std::array<ExactAmount, kNominalBandCount> band{};

  void add(long code, const ExactAmount& amount) { band[nominal_band_of(code)].add(amount); }
  void add(const NominalBandTotals& more) {
    for (size_t b = 0; b < band.size(); ++b) band[b].add(more.band[b]);
  }
  // The bands lying wholly within codes `low` to `high`, inclusive.
  ExactAmount codes(int low, int high) const;
  // The suspense items: codes 0, 440 to 499, below 0 and above 899.
  ExactAmount suspense() const;
};
