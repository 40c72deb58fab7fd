// `books vat-return`: the nine boxes of the UK VAT return from the ledger,
// on the basis of the VAT summary by invoice (a posting counts in its
// PERIOD) or of the VAT summary by receipts and payments (a cashbook posting,
// account 99 or below, counts in its PERIOD; a sales or purchase ledger
// posting, account 100 or above, in the period it was settled, BANK_REC).
//
// Codes 1 to 4 are purchases, 5 to 9 sales, 0 is outside the scope of VAT.
// The books keep no separate codes for trade with the EU, so boxes 2, 8 and
// 9 are nought.
#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/books_postings_read.h"

enum class vat_basis { invoice, cash };

struct vat_code_totals {
  long long vat_received = 0, net_received = 0, vat_paid = 0, net_paid = 0;  // pence
};

struct vat_return_figures {
  std::array<vat_code_totals, 10> codes;  // by VAT code, of the postings taken
  // box[1] .. box[9] in pence; boxes 6 to 9 hold whole pounds (the pence
  // dropped, as the return asks) times 100.
  std::array<long long, 10> box{};
  bool to_reclaim = false;  // box 4 exceeds box 3: box 5 is owed to the trader
};

// Whether a posting falls in the periods `from` to `to` on the basis.
bool vat_period_passes(const posting_row& row, vat_basis basis, int from, int to);
// Adds a posting taken to its code's totals.
void vat_take(const posting_row& row, vat_return_figures* figures);
// Fills the boxes from the codes' totals.
void vat_fill_boxes(vat_return_figures* figures);

// The command: words after "vat-return". Returns the exit status.
int books_vat_return_command(const std::vector<std::string>& words, std::ostream& out,
                             std::ostream& err);
extern const char* const kVatReturnHelp;
