/*
 * Sorts nominal codes into the lines of the statements. One constant table of bands is the source:
 * a lookup with one byte per code is worked out from it at compile time, nominal_band_of() answers
 * from that lookup, and the sums over bands are chosen by matching the same table. A row's
 * position is its band's index throughout, so the order of the rows ties the table, the lookup and
 * the totals together.
 */
#include "extrarep/nominal_chart.h"

#include <climits>
#include <cstring>

namespace {

constexpr const char* kSuspense = " Suspense Items allocated Incorrectly";

constexpr NominalBand kChart[] = {
    {0, 0, kSuspense},
    {1, 19, " Sales"},
    {20, 39, " Opening Stocks & Work in Progress"},
    {40, 59, " Purchases"},
    {60, 79, " Other Costs"},
    {80, 99, " Other Costs 2"},
    {100, 119, " Closing Stocks & Work in Progress"},
    {120, 139, " Wages & Other Staff Expenses"},
    {140, 159, " Business Premises Costs etc"},
    {160, 179, " Computer Costs"},
    {180, 199, " Advertising & Publicity"},
    {200, 219, " Printing & Stationery"},
    {220, 239, " Telephone & Postage"},
    {240, 259, " Other Overheads"},
    {260, 279, " General Expenses"},
    {280, 299, " Leasing & Hire of Equipment"},
    {300, 319, " Repairs & Renewals"},
    {320, 339, " Motor & Travelling Expenses"},
    {340, 359, " Audit & Accountancy"},
    {360, 379, " Bad Debts"},
    {380, 399, " Depreciation of Fixed Assets"},
    {400, 419, " Bank Charges & Interest"},
    {420, 439, " Sundry Income"},
    {440, 499, kSuspense},
    {500, 519, " Fixtures, Fittings & Equipment "},
    {520, 539, " Motor vehicles "},
    {540, 559, " Properties "},
    {560, 579, " Investments "},
    {580, 599, " Stocks & Work in Progress "},
    {600, 619, " Debtors Less Bad Debt Provisions"},
    {620, 639, " Other Debtors"},
    {640, 659, " Sundry Debtors"},
    {660, 679, " Prepayments"},
    {680, 699, " Trade Creditors"},
    {700, 719, " Other Creditors"},
    {720, 739, " Sundry Creditors"},
    {740, 759, " VAT"},
    {760, 779, " Accruals"},
    {780, 799, " Creditors due after one year"},
    {800, 819, " Capital and Reserves"},
    {820, 839, " Opening Balances"},
    {840, 859, " Directors' Loans"},
    {860, 879, " Drawings"},
    {880, 899, " Contra Accounts ERROR see 880-899"},
    {INT_MIN, INT_MAX, kSuspense},  // every code outside 0 to 899
};
static_assert(std::size(kChart) == kNominalBandCount);

constexpr int kLastCharted = 899;
constexpr size_t kOutside = kNominalBandCount - 1;

// Band of every charted code, worked out once from the chart.
constexpr std::array<unsigned char, kLastCharted + 1> kBandOfCode = [] {
  // Starts as all zeros, so a code that no row claimed would count as band 0: the rows must cover
  // 0 to 899 without a gap. A row reaching past 899 would write outside the array and stop the
  // build.
  std::array<unsigned char, kLastCharted + 1> of{};
  for (size_t b = 0; b < kOutside; ++b)
    for (int code = kChart[b].low; code <= kChart[b].high; ++code)
      of[static_cast<size_t>(code)] = static_cast<unsigned char>(b);
  return of;
}();

}  // namespace

std::span<const NominalBand> nominal_chart() { return kChart; }

size_t nominal_band_of(long code) {
  if (code < 0 || code > kLastCharted) return kOutside;
  return kBandOfCode[static_cast<size_t>(code)];
}

ExactAmount NominalBandTotals::codes(int low, int high) const {
  ExactAmount sum;
  // A band counts whole or not at all: codes(1, 39) adds bands 1 to 19 and 20 to 39, but codes(10,
  // 39) only the second. The last row is left out.
  for (size_t b = 0; b < kOutside; ++b)
    if (kChart[b].low >= low && kChart[b].high <= high) sum.add(band[b]);
  return sum;
}

ExactAmount NominalBandTotals::suspense() const {
  ExactAmount sum;
  // Here the last row is included; the text matches at indexes 0, 23 and 44.
  for (size_t b = 0; b < kNominalBandCount; ++b)
    if (std::strcmp(kChart[b].line, kSuspense) == 0) sum.add(band[b]);
  return sum;
}
