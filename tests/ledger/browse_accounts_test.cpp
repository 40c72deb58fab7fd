// Browsing the postings: one per row under the headings, in the order of the
// ledger index made controlling last.
#include <string>
#include <vector>

#include "ledger/entry_actions.h"
#include "tests/ledger/ledger_fixture.h"

namespace ledger_test {
namespace {

class BrowseAccountsTest : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    struct Posting {
      const char* reference;
      long account;
      double net;
    } postings[] = {{"C00003", 100, 1.5}, {"A00001", 500, 22.0}, {"B00002", 2, 333.25}};
    d4pick_table(book_handles.ledger_table);
    for (const Posting& p : postings) {
      d4blank_record();
      f4put_text(book_handles.cashref2, p.reference);
      f4put_int(book_handles.acc_no, p.account);
      f4put_double(book_handles.netrecd, p.net);
      f4put_int(book_handles.period, 4);
      ASSERT_EQ(d4add_record(), 0);
    }
  }
  // The browse rows from window row 3 (screen row 5), columns 1 to 78.
  static std::vector<std::string> rows(int count) {
    std::vector<std::string> out;
    for (int r = 0; r < count; ++r) out.push_back(screen_text(5 + r, 2, 77));
    return out;
  }
};

TEST_F(BrowseAccountsTest, ShowsPostingsInTheOrderLastChosen) {
  struct Case {
    int BookHandles::*index;
    std::vector<std::string> references;
  } cases[] = {
      {&BookHandles::plx32, {"A00001", "B00002", "C00003"}},  // as start-up leaves it
      {&BookHandles::plx33, {"B00002", "C00003", "A00001"}},  // as a statement leaves it
  };
  for (const Case& c : cases) {
    fresh_screen();
    d4pick_table(book_handles.ledger_table);
    i4make_current(book_handles.*(c.index));
    // Z switches to the browse view, T goes to the top.
    EXPECT_FALSE(run(browse_accounts_data, "ZT"));
    const std::vector<std::string> shown = rows(3);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(shown[i].substr(0, 6), c.references[i]) << screen_dump();
  }
  // A whole row: every field at its column with its width (blank amounts show
  // only their decimal point).
  EXPECT_EQ(rows(1)[0],
            "B00002   2        333.25      .        .        .                         4  ");
}

}  // namespace
}  // namespace ledger_test
