/*
 * Lays out the sections of a report by account: a heading, then item lines with a running balance.
 * Both kinds of heading share heading_body, which sets the line count and clears account_totals.
 * An item line is either put together ahead by hold_item_line, with room left for the balance, or
 * made on the spot by print_item_record; print_item chooses between them. Each item's money joins
 * account_totals just before its balance is taken, so items have to be printed in report order,
 * after their heading.
 */
#include "reports/account_sections.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "reports/field_texts.h"
#include "reports/index_listing.h"
#include "reports/line_text.h"
#include "reports/report_frame.h"
#include "reports/report_text.h"
#include "toolkit/w4.h"

namespace {

constexpr int kAddressColumn = 1;
constexpr int kDebitColumn = 45, kCreditColumn = 55, kBalanceColumn = 65;
constexpr int kLinesAfterHeading = 12;       // with the owner's block or its "." line
constexpr int kLinesAfterBareHeading = 7;    // a history heading without the block

// On the printer, `always` starts a new page for each section after the first; `with_pause` does
// so only when PAUSE is 1, so with PAUSE 0 the histories run on down the same page.
enum class NewPage { always, with_pause };

// The stop before a section on the screen; on the printer a new page for
// every section but the first, after the paper-change box when PAUSE is 1.
void break_before_section(NewPage when) {
  const ReportSettings& s = report_state.settings;
  // The caller has to have counted the section's first item already, so that group_count is 1 here
  // for the first section and not 0.
  const bool first = report_state.group_count == 1;
  if (report_to_screen()) {
    screen_page_stop();
  } else if (report_to_printer() && !first && (when == NewPage::always || s.pause == 1)) {
    if (s.pause == 1) printer_pause();
    w4form_feed();
    report_state.line_count = 1;
  }
}

// The date line, the title two blanks after the date, the account and the
// item columns; the account's running balance starts again at 0.
void heading_body(int account, const char* title, int lines) {
  print_date_line();
  report_after(title, 2);
  print_account_address(account);
  print_item_columns();
  // Set outright, after print_account_address, whose not-found path raises line_count by itself;
  // the heading counts the same number of lines either way.
  report_state.line_count = lines;
  report_state.account_totals = MoneyColumns{};
}

}  // namespace

void start_account_report() {
  report_prologue(1, 0, 23, 79);
  report_state.account_totals = report_state.report_totals = MoneyColumns{};
  report_state.group_count = report_state.previous_number = 0;
  report_start();
}

void statement_heading(int account) {
  break_before_section(NewPage::always);
  if (report_state.settings.print_address == 1)
    print_owner_address();
  else
    report_line(1, ".", 5);
  heading_body(account, "Statement of Account", kLinesAfterHeading);
}

void history_heading(int account) {
  break_before_section(NewPage::with_pause);
  const bool with_block = report_state.settings.print_address == 1;
  if (with_block) print_owner_address();
  heading_body(account, " Account History   ",
               with_block ? kLinesAfterHeading : kLinesAfterBareHeading);
}

void print_account_address(int account) {
  const BookHandles& h = book_handles;
  d4pick_table(h.names_table);
  i4make_current(h.nam22);
  // Any result but r4success counts as not found, whatever record the search stopped at.
  if (d4find_number(account) == r4success) {
    report_after("  No ");
    report_field_after(h.account);
    for (int line : {h.allnames, h.nadd1, h.nadd2, h.nadd3, h.nadd4})
      report_field_line(kAddressColumn, line);
  } else {
    report_line(kAddressColumn, "");
    report_int_at(kAddressColumn, account, 3);
    report_after("Account not found");
    ++report_state.line_count;
  }
  d4pick_table(h.ledger_table);
}

void print_item_columns() {
  report_line(1, "Date      A/C Reference  Details         Rec  Debit     Credit    Balance", 2);
  report_line(1, "--------- --- ---------- ---------------  -- --------- --------- --------- ");
}

namespace {

// The texts of an item line, as they stand in a record.
struct ItemTexts {
  // These are views, not copies: the record's bytes must stay in place until the line has been put
  // together.
  std::string_view date, account, reference, nominal, details, reconciled;
};

// The item line's texts, up to the amounts.
void item_texts(LineText& line, const ItemTexts& texts) {
  line.at(1, report_listing_date(texts.date, ListingDate::day_month_name_year));
  for (std::string_view text : {texts.account, texts.reference, texts.nominal, texts.details})
    line.after(text);
  line.after(texts.reconciled, 2);
}

// The running balance after the item's amounts, and the line written.
void balance_and_write(LineText& line) {
  // The item's money must already be in account_totals, or the line would show the balance before
  // the item.
  line.amount_at(kBalanceColumn, report_state.account_totals.balance());
  line.write_as_next_line();
  ++report_state.line_count;
}

}  // namespace

ItemAmounts item_amounts(const LedgerScanFields& f, const unsigned char* record) {
  ItemAmounts a;
  // The flags are 0 because only the money is used here, not the account or BANK_REC.
  a.money = ledger_row(f, 0, record).money;
  std::memset(a.columns, ' ', sizeof a.columns);
  // As the debit and credit are placed, side by side.
  static_assert(kCreditColumn == kDebitColumn + 10 && ItemAmounts::kFrom == kDebitColumn);
  // The debit takes bytes 0 to 9 (columns 45 to 54) and the credit bytes 10 to 19 (columns 55 to
  // 64). The array is later placed with its explicit size, not as a C string.
  w4format_double_on_blanks(a.money.debit(), 10, 2, a.columns);
  w4format_double_on_blanks(a.money.credit(), 10, 2, a.columns + 10);
  return a;
}

void print_item_record(const ItemFields& f, const TakenRecord& record, const ItemAmounts& a) {
  // One line buffer is kept between calls, so this must not run on several threads at once; it
  // changes the shared totals as well.
  static LineText line;
  const unsigned char* bytes = record.bytes;
  // The record is searched for a NUL once, and the answer serves all six fields.
  const bool nul = holds_nul(bytes, record.length);
  item_texts(line, {stored_text(f.date, bytes, nul), stored_text(f.ledger.acc_no, bytes, nul),
                    stored_text(f.reference, bytes, nul), stored_text(f.ledger.nl_no, bytes, nul),
                    stored_text(f.details, bytes, nul), stored_text(f.ledger.bank_rec, bytes, nul)});
  add_to_totals(a.money);
  line.at(ItemAmounts::kFrom, {a.columns, sizeof a.columns});
  balance_and_write(line);
}

ItemInfo hold_item_line(const ItemFields& f, const unsigned char* record, size_t length,
                        HeldLine& line) {
  const LedgerRow row = ledger_row(f.ledger, kRowAccount | kRowBankRec, record);
  const ItemInfo info{static_cast<int>(row.account), row.bank_rec == 0, row.money};
  const bool nul = holds_nul(record, length);
  line.date_at(1, stored_text(f.date, record, nul), ListingDate::day_month_name_year);
  for (const d4scan_field* text : {&f.ledger.acc_no, &f.reference, &f.ledger.nl_no, &f.details})
    line.after(stored_text(*text, record, nul));
  line.after(stored_text(f.ledger.bank_rec, record, nul), 2);
  line.amount_at(kDebitColumn, info.money.debit());
  line.amount_at(kCreditColumn, info.money.credit());
  // The balance depends on the items before this one, which a thread working on a single record
  // can't know. Its place is kept free until print_item supplies the figure.
  line.keep_room_at(kBalanceColumn);
  return info;
}

void print_item(ListingLines<ItemInfo>& lines, size_t i, const ItemFields& f) {
  if (lines.has_line(i)) {
    // The totals come first, so that the queued balance includes this item: after a debit of
    // 100.00 and a credit of 30.00 the two lines show 100.00 and 70.00.
    add_to_totals(lines.info(i).money);
    lines.queue(i, report_state.account_totals.balance());
    ++report_state.line_count;
  } else {
    // print_item_record writes its line directly, so the lines still queued must go out first to
    // keep the items in order.
    lines.flush();
    const TakenRecord record = lines.record(i);
    print_item_record(f, record, item_amounts(f.ledger, record.bytes));
  }
  lines.check_page();
}
