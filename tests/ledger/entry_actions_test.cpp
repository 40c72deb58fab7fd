// The screen actions of the menus: the table they leave selected and the
// ledger order they leave in charge.
#include <string>

#include "ledger/entry_actions.h"
#include "tests/ledger/ledger_fixture.h"

namespace ledger_test {
namespace {

class EntryActionsTest : public LedgerTest {};

TEST_F(EntryActionsTest, GrossAndNetEntrySetReferenceOrderTheOthersKeepTheLastChosen) {
  struct Case {
    const char* what;
    void (*action)();
    int BookHandles::*order_after;
  } cases[] = {
      {"browse", browse_accounts_data, &BookHandles::plx34},
      {"receipts", receipts_entry, &BookHandles::plx34},
      {"payments", payments_entry, &BookHandles::plx34},
      {"data entry", data_entry, &BookHandles::plx34},
      {"non-VAT", non_vat_entry, &BookHandles::plx34},
      {"gross", gross_entry, &BookHandles::plx32},
      {"net", net_entry, &BookHandles::plx32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_screen();
    d4pick_table(book_handles.ledger_table);
    i4make_current(book_handles.plx34);  // as a report by date would leave it
    d4pick_table(book_handles.names_table);
    EXPECT_TRUE(run(c.action, "X"));
    EXPECT_EQ(d4pick_table(-1), book_handles.ledger_table);
    EXPECT_EQ(i4current(), book_handles.*(c.order_after));
  }
}

}  // namespace
}  // namespace ledger_test
