// The four money columns of the ledger: net and VAT received (the debit
// side), net and VAT paid (the credit side), and the one rule for a balance
// that counts as zero.
#pragma once

struct MoneyColumns {
  double net_received = 0, vat_received = 0, net_paid = 0, vat_paid = 0;

  void add(const MoneyColumns& other) {
    net_received += other.net_received;
    vat_received += other.vat_received;
    net_paid += other.net_paid;
    vat_paid += other.vat_paid;
  }
  double debit() const { return net_received + vat_received; }
  double credit() const { return net_paid + vat_paid; }
  // Net received plus VAT received minus net paid minus VAT paid; positive
  // is a debit.
  double balance() const { return debit() - credit(); }
};

// A balance counts as zero from -0.001 to 0.001 inclusive.
inline bool balance_is_zero(double balance) { return balance >= -0.001 && balance <= 0.001; }

// The current ledger record's NETRECD, VATRECD, NETPAID and VATPAID.
// REQUIRES: book_handles filled.
MoneyColumns ledger_record_money();
