// Multiple entry analysis: one transaction of one cashbook or ledger account
// analysed over up to nine nominal codes, plus one line for its VAT, from a
// single grid. Every line with an amount becomes one posting for the same
// account, reference, date and period; no VAT is calculated here.
//
// The dialogue: the grid is read; when Esc ended that reading the columns
// are added up and shown, and the grid is read again for corrections; then
// the questions and the postings, and the grid afresh until the user wants
// no more entries. The header variables (reference, account, date) are those
// of cash_entry.h.
#pragma once

#include <array>
#include <string>

#include "ledger/posting_dialogue.h"

struct EntryLine {
  std::string details;  // 15 characters
  double received = 0.0;
  double paid = 0.0;
  int nominal = 0;
  int vat_code = 0;
};

struct VatLine {
  double received = 0.0;
  double paid = 0.0;
  int nominal = 0;
  int vat_code = 0;
};

struct EntryTotals {
  double received = 0.0;
  double paid = 0.0;
  double difference = 0.0;  // received - paid
};

inline constexpr int kEntryLines = 9;

inline long entry_period = 0;  // "Accounting Period"
inline std::array<EntryLine, kEntryLines> entry_lines;
inline VatLine vat_line;
inline EntryTotals entry_totals;

// Action of "6 MULTIPLE Entry Analysis" of the postings menu: takes down the
// menu, selects the ledger table, sets the browse row hook to none and runs
// the dialogue; the menu loop then shows the postings menu.
void multiple_entry_action();
// The dialogue: resets the variables, shows and reads the grid (twice), and
// goes on with multiple_entry_confirm, turn after turn.
void multiple_entry();
// The questions of one turn, and the postings on yes. When the postings
// cannot be written, none stays and the grid is read again as typed.
DialogueTurn multiple_entry_confirm();
