// The sums the ledger's reports make over the postings of PLAXON3, by the
// engine and by the sqlite3 peer, in one shape so that they can be compared
// to the penny:
//   account     the balance of each account: NETRECD + VATRECD - NETPAID - VATPAID
//   nominal     the net of each nominal code: NETRECD - NETPAID
//   vat_period  for each VAT code and period, the four amounts apart
// Records marked deleted are left out.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace suite {

enum class SumKind { account, nominal, vat_period };
constexpr SumKind kSumKinds[] = {SumKind::account, SumKind::nominal, SumKind::vat_period};

const char* sum_name(SumKind kind);  // "balance per account", ...
const char* sum_index(SumKind kind); // the index whose order gives the groups: "PLX33"

// One slot per group: accounts and nominal codes by number (0-999); VAT code
// and period as (code * 100 + period) * 4 + amount.
using Sums = std::vector<double>;
Sums empty_sums(SumKind kind);

// The engine, in the books of the current directory: walking the group's
// index (as the reports do), or the table in record order.
Sums engine_sums_by_index(SumKind kind);
Sums engine_sums_in_record_order(SumKind kind);
// The same sums by one pass over the table in file order (d4scan, split
// among a few threads), to the penny where the amounts are plain numbers.
Sums engine_sums_by_scan(SumKind kind);

// "" when the two agree to the penny, else where they part.
std::string sums_differ(const Sums& a, const Sums& b);

}  // namespace suite
