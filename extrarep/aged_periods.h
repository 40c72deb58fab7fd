// The period columns shared by the monthly aged analyses: amounts gathered
// by accounting period into fourteen buckets, and the lines that show a
// group's balance and its periods, with the column headings and the closing
// rule above and below them.
//
// Bucket p (0 to 12) holds the amounts of records of PERIOD p; bucket 13
// those of any other PERIOD (13 or more, or negative). The printer shows
// twelve columns (periods 0 and 1 together, 2 to 11 singly, then 12 with the
// rest), ending at column 120; the screen six merged ones ending at column 78.
//
// REQUIRES: a report of the frame is running (its window is current and its
// settings are read).
#pragma once

#include <array>
#include <cstddef>

#include "reports/exact_money.h"

// Amounts by period, summed exactly (exact_money.h).
using PeriodBuckets = std::array<ExactAmount, 14>;

inline void add_buckets(PeriodBuckets* into, const PeriodBuckets& more) {
  for (size_t b = 0; b < into->size(); ++b) (*into)[b].add(more[b]);
}

// The aged analyses' own state, beside the frame's report state; each
// report resets what it uses. The sums are exact, in units of `scale`
// decimals (the ledger's money fields').
struct AgedState {
  PeriodBuckets period_buckets{};   // the current group
  PeriodBuckets section_buckets{};  // the current section, or the whole report
  ExactAmount reconciled_total;     // settled items of the current account
  ExactAmount grand_net_paid, grand_net_received;  // both nominal sections
  int scale = 2;
};
inline AgedState aged_state;

// The two forms of the column headings' first words.
enum class AgedHeadings { numbered_names, vat_codes };

// The bucket of a record of PERIOD `period`.
inline size_t period_bucket(long period) {
  return period >= 0 && period <= 12 ? static_cast<size_t>(period) : 13;
}
// Adds a group's amounts, bucket by bucket, to both period_buckets and
// section_buckets.
void add_to_periods(const PeriodBuckets& amounts);
// Completes the current line: the balance in the debit (column 22) or credit
// (column 30) column, then the period columns of `buckets` for the printer
// or the screen (none for any other report type).
// Each printed column is its buckets' exact sum, rounded once.
void print_balance_and_periods(double balance, const PeriodBuckets& buckets);
// The heading line and its underline; line_count + 5.
void aged_column_headings(AgedHeadings first_words);
// The rule under the last group of a section or report; line_count + 1.
void aged_closing_rule();
// Starts a nominal code's line on the next line with its number and name
// (or " Not found ???? ???"); the ledger table is selected again afterwards.
void aged_nominal_heading(long code);
