/*
 * Nets and converts sums held in whole units, dividing by a power of ten only when a double is
 * asked for.
 */
#include "reports/exact_money.h"

namespace {

constexpr double kTens[kMostExactScale + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};

}  // namespace

// `scale` indexes kTens unchecked; 12345 units at scale 2 give 123.45.
double ExactAmount::value(int scale) const {
  // Below 2^53 units the quotient of two exact doubles, correctly rounded.
  return double(units) / kTens[scale] + other;
}

MoneyColumns ExactMoney::value(int scale) const {
  return {columns[0].value(scale), columns[1].value(scale), columns[2].value(scale),
          columns[3].value(scale)};
}

// Subtracts before any division, so the units part stays exact.
ExactAmount ExactMoney::balance() const {
  return {columns[0].units + columns[1].units - columns[2].units - columns[3].units,
          columns[0].other + columns[1].other - columns[2].other - columns[3].other};
}
