// The debit and credit columns of the Trial Balance and the Selected Account
// Balances: a line per looked-up account or nominal code with its amount in
// one of the columns, and the totals of both columns at the foot.
#pragma once

struct ColumnTotals {
  double debit = 0, credit = 0;
};

constexpr int kDebitColumn = 26, kCreditColumn = 36;

// The looked-up number (3 wide) at column 1 of the next line, the looked-up
// name in `name_width` characters at column 5, and `amount` at `column`,
// added to `column_total`. Counts the line.
void print_looked_up_line(int name_width, int column, double amount, double* column_total);

// The foot: a rule, the totals of both columns and a double rule, each
// followed by a page check; then the report ends.
[[noreturn]] void print_column_totals(const ColumnTotals& columns);
