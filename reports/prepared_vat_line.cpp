#include "reports/prepared_vat_line.h"

#include <cstring>
#include <string_view>

#include "reports/report_frame.h"
#include "toolkit/w4.h"

namespace {

// A field's stored text, or false when it holds a NUL (which would cut it).
bool whole_text(const d4scan_field& field, const unsigned char* record, std::string_view* text) {
  *text = engine::scan::field_text(field, record);
  return !text->empty() &&
         !holds_nul(reinterpret_cast<const unsigned char*>(text->data()), text->size());
}

}  // namespace

PreparedVatLine prepare_vat_line(const VatLineFields& f, const unsigned char* record) {
  PreparedVatLine line;
  const TransactionAmounts amounts = transaction_amounts(f.ledger, record);
  line.money = amounts.money;
  const d4scan_field* items[] = {&f.ledger.vat_code, &f.reference, &f.date,
                                 &f.ledger.period,   &f.details,   &f.ledger.bank_rec};
  std::string_view texts[std::size(items)];
  size_t end = 1;  // the column after the texts so far
  for (size_t i = 0; i < std::size(items); ++i) {
    if (!whole_text(*items[i], record, &texts[i])) return line;
    end += (i == 0 ? 0 : 1) + texts[i].size();
  }
  // The date as its listing picture shows it, DD/MM/YY, only from the full
  // eight characters.
  if (texts[2].size() != 8 || end > size_t(TransactionAmounts::kFrom)) return line;
  std::memset(line.text, ' ', sizeof line.text);
  char* to = line.text + 1;
  for (size_t i = 0; i < std::size(items); ++i) {
    if (i == 2) {
      const char* d = texts[i].data();
      const char date[8] = {d[6], d[7], '/', d[4], d[5], '/', d[2], d[3]};
      std::memcpy(to, date, 8);
    } else {
      std::memcpy(to, texts[i].data(), texts[i].size());
    }
    to += texts[i].size() + 1;
  }
  // The amounts' columns, the blank at 68 between them included: a line
  // held whole prints that blank too.
  std::memcpy(line.text + TransactionAmounts::kFrom, amounts.columns, sizeof amounts.columns);
  line.whole = true;
  return line;
}

bool prepared_lines_fit() { return w4width() >= PreparedVatLine::kWidth; }

void write_prepared_vat_line(const VatLineFields& f, const TakenRecord& record,
                             const PreparedVatLine& line, bool fit) {
  if (!line.whole || !fit) {
    write_transaction_line(f, record, transaction_amounts(f.ledger, record.bytes));
    return;
  }
  // As a line held whole is written: from column 0, its leading blank too.
  add_to_totals(line.money);
  w4line_below(line.text, PreparedVatLine::kWidth);
}
