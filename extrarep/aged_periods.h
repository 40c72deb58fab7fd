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

using PeriodBuckets = std::array<double, 14>;

// The aged analyses' own state, beside the frame's report state; each
// report resets what it uses.
struct AgedState {
  PeriodBuckets period_buckets{};   // the current group
  PeriodBuckets section_buckets{};  // the current section, or the whole report
  double reconciled_total = 0;      // settled items of the current account
  double grand_net_paid = 0, grand_net_received = 0;  // both nominal sections
};
inline AgedState aged_state;

// The two forms of the column headings' first words.
enum class AgedHeadings { numbered_names, vat_codes };

// The bucket of a record of PERIOD `period`.
size_t period_bucket(long period);
// Adds a group's amounts, bucket by bucket, to both period_buckets and
// section_buckets.
void add_to_periods(const PeriodBuckets& amounts);
// Completes the current line: the balance in the debit (column 22) or credit
// (column 30) column, then the period columns of `buckets` for the printer
// or the screen (none for any other report type).
void print_balance_and_periods(double balance, const PeriodBuckets& buckets);
// The heading line and its underline; line_count + 5.
void aged_column_headings(AgedHeadings first_words);
// The rule under the last group of a section or report; line_count + 1.
void aged_closing_rule();
// Starts a nominal code's line on the next line with its number and name
// (or " Not found ???? ???"); the ledger table is selected again afterwards.
void aged_nominal_heading(long code);
