// Sums of amounts without rounding: in whole units of the money fields'
// decimals wherever an amount is stored as a plain number (as the books
// always store them), so that the order of the sums makes no difference;
// an amount stored any other way is read as f4as_double reads it and summed
// apart, as a double.
#pragma once

#include "reports/money_columns.h"

// The most decimals summed in whole units.
constexpr int kMostExactScale = 6;

__extension__ typedef __int128 ExactUnits;  // a billion times more than any ledger holds

// One amount summed: whole units, and what was stored otherwise.
struct ExactAmount {
  ExactUnits units = 0;
  double other = 0;

  void add(const ExactAmount& more) {
    units += more.units;
    other += more.other;
  }
  // The sum as the nearest double to it (where nothing was stored
  // otherwise), the units being 10^-scale (0 <= scale <= kMostExactScale).
  double value(int scale) const;
};

// The ledger's four money columns summed (MoneyColumns' order: net and VAT
// received, net and VAT paid).
struct ExactMoney {
  ExactAmount columns[4];

  void add(const ExactMoney& more) {
    for (int c = 0; c < 4; ++c) columns[c].add(more.columns[c]);
  }
  MoneyColumns value(int scale) const;
  // Net received plus VAT received minus net paid minus VAT paid.
  ExactAmount balance() const;
};
