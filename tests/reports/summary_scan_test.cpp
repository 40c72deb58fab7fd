// The summary reports sum the ledger in one pass through its records in file
// order, where a walk through the key's index meets the same records group
// by group. On books with the awkward cases (deleted records, amounts stored
// as odd text, keys stored as odd text, negative sums, a balance inside
// 0.001, ranges from above to) the pass finds the walk's groups with the
// walk's sums, on small books and on books large enough to be split among
// threads; and each report's whole stream is the one the walk printed
// (tests/reports/expected/awkward.*.txt, written by the reports as they
// walked the indexes).
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ledger/report_actions.h"
#include "reports/ledger_scan.h"
#include "tests/reports/balance_books.h"
#include "toolkit/w4.h"

namespace {

using namespace report_test;

// Stored text put straight into the ledger file: what another program may
// have written, which the engine's own writes never store.
struct StoredText {
  long record;
  int BookHandles::*field;
  const char* text;
};

class AwkwardBooksTest : public BalanceBooksTest {
 protected:
  void SetUp() override {
    BalanceBooksTest::SetUp();
    add_awkward_postings();
  }

  static void add_awkward_postings() {
    // Records 10 to 21 after the nine of the small books.
    add_postings({
        {"D001", 100, "19930106", 1, "Deleted", 5, 10.00, 1.75, 0, 0, 10, 0},            // 10
        {"D002", 500, "19930107", 2, "Deleted too", 1, 0, 0, 80.00, 14.00, 20, 1},      // 11
        {"N001", 250, "19930302", 3, "Credit note", 5, 0, 0, 300.00, 52.50, 30, 0},      // 12
        {"N002", -5, "19930303", 3, "Below zero", 0, 0, 0, 12.34, 0, -7, 0},             // 13
        {"O001", 100, "19930304", 3, "Odd netrecd", 5, 1.00, 0.17, 0, 0, 10, 2},         // 14
        {"O002", 500, "19930305", 2, "Odd vatrecd", 1, 2.00, 0.35, 0, 0, 20, 1},         // 15
        {"O003", 1, "19930306", 1, "Odd netpaid", 0, 0, 0, 3.00, 0, 880, 0},             // 16
        {"O004", 999, "19930307", 2, "Odd vatpaid", 1, 0, 0, 4.00, 0.70, 0, 0},          // 17
        {"T001", 300, "19930308", 3, "Tiny balance", 0, 0, 0, 0, 0, 40, 0},              // 18
        {"K001", 1, "19930309", 1, "Odd account", 0, 7.00, 0, 0, 0, 880, 0},             // 19
        {"K002", 100, "19930310", 2, "Odd codes", 5, 8.00, 1.40, 0, 0, 10, 0},           // 20
        {"E001", 600, "19930311", 3, "Even balance", 9, 25.00, 0, 25.00, 0, 50, 0},      // 21
    });
    const StoredText texts[] = {
        {14, &BookHandles::netrecd, "  12.345"}, {15, &BookHandles::vatrecd, "   +5.00"},
        {16, &BookHandles::netpaid, "abc     "}, {17, &BookHandles::vatpaid, "  5.5.5 "},
        {18, &BookHandles::netrecd, "  0.0005"}, {13, &BookHandles::vatrecd, "   -0.00"},
        {12, &BookHandles::vatrecd, "        "}, {14, &BookHandles::vatpaid, "1e3     "},
        {19, &BookHandles::acc_no, "1.5"},       {20, &BookHandles::nl_no, "abc"},
        {20, &BookHandles::vat_code, " "},       {20, &BookHandles::period, "-1"},
    };
    store_texts(texts);
    for (const long deleted : {10L, 11L}) {
      ASSERT_EQ(d4goto_record(deleted), 0);
      d4set_deleted(true);
      ASSERT_EQ(d4write_record(), 0);
    }
  }

  // Writes the texts into the file, then rebuilds the ledger's indexes from
  // what the file now holds.
  template <size_t N>
  static void store_texts(const StoredText (&texts)[N]) {
    d4pick_table(book_handles.ledger_table);
    d4flush_all();
    std::fstream file("PLAXON3.DBF", std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.good());
    std::vector<unsigned char> head(32);
    file.read(reinterpret_cast<char*>(head.data()), 32);
    const long header = head[8] | head[9] << 8, length = head[10] | head[11] << 8;
    head.resize(size_t(header));
    file.read(reinterpret_cast<char*>(head.data()) + 32, header - 32);
    for (const StoredText& t : texts) {
      // The field's place from its descriptor in the header.
      const std::string name = f4name(book_handles.*t.field);
      long offset = 1, width = 0;
      for (long at = 32; at + 32 <= header && head[size_t(at)] != 0x0D; at += 32) {
        width = head[size_t(at) + 16];
        if (name == reinterpret_cast<const char*>(&head[size_t(at)])) break;
        offset += width;
      }
      ASSERT_EQ(long(std::strlen(t.text)), width) << t.text;
      file.seekp(header + (t.record - 1) * length + offset);
      file.write(t.text, width);
    }
    file.close();
    ASSERT_EQ(d4goto_record(1), 0);
    ASSERT_EQ(i4rebuild(-1), 0);
  }
};

// ---- the groups ---------------------------------------------------------------

// A group as a walk through an index gathers it: records in the index's
// order, amounts summed as doubles from the record buffer.
struct WalkedGroup {
  long key = 0;
  long records = 0;
  MoneyColumns money;
};

std::vector<WalkedGroup> walk_groups(int index, int key_field) {
  std::vector<WalkedGroup> groups;
  d4pick_table(book_handles.ledger_table);
  i4make_current(index);
  for (d4first_record(); !d4at_end(); d4step(1)) {
    const long key = f4as_int(key_field);
    if (groups.empty() || groups.back().key != key) groups.push_back({key, 0, {}});
    ++groups.back().records;
    groups.back().money.add(ledger_record_money());
  }
  return groups;
}

std::string shown(double amount) {
  char text[32];
  w4format_double(amount, 14, 2, text);
  return text;
}

// The pass's groups are the walk's: the same keys in the same order, the
// same records, each column the same to the penny as the reports show it,
// and the same answer to the zero rule.
void expect_walks_groups() {
  const LedgerScanFields fields = ledger_scan_fields();
  const BookHandles& h = book_handles;
  const struct {
    const char* index;
    int handle, key_field;
    d4scan_field key;
  } keys[] = {{"PLX33", h.plx33, h.acc_no, fields.acc_no},
              {"PLX34", h.plx34, h.nl_no, fields.nl_no},
              {"PLX35", h.plx35, h.vat_code, fields.vat_code}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.index);
    const std::vector<WalkedGroup> walked = walk_groups(k.handle, k.key_field);
    const auto scanned = money_by_key(fields, k.key, [](const unsigned char*) { return true; });
    ASSERT_EQ(scanned.size(), walked.size());
    auto s = scanned.begin();
    for (const WalkedGroup& w : walked) {
      SCOPED_TRACE(w.key);
      ASSERT_EQ(s->first, w.key);
      EXPECT_EQ(s->second.records, w.records);
      const MoneyColumns m = s->second.money.value(fields.scale);
      EXPECT_EQ(shown(m.net_received), shown(w.money.net_received));
      EXPECT_EQ(shown(m.vat_received), shown(w.money.vat_received));
      EXPECT_EQ(shown(m.net_paid), shown(w.money.net_paid));
      EXPECT_EQ(shown(m.vat_paid), shown(w.money.vat_paid));
      EXPECT_EQ(shown(m.balance()), shown(w.money.balance()));
      EXPECT_EQ(balance_is_zero(m.balance()), balance_is_zero(w.money.balance()));
      EXPECT_EQ(balance_is_zero(m.net_paid - m.net_received),
                balance_is_zero(w.money.net_paid - w.money.net_received));
      ++s;
    }
  }
}

TEST_F(AwkwardBooksTest, ThePassFindsTheWalksGroupsWithTheirSums) {
  expect_walks_groups();
  // The deleted records count, in the pass as in the walk.
  const LedgerScanFields fields = ledger_scan_fields();
  const auto accounts = money_by_key(fields, fields.acc_no, [](const unsigned char*) { return true; });
  EXPECT_EQ(accounts.at(100).records, 6);
  EXPECT_EQ(accounts.at(-5).records, 1);
  // The odd texts read as the record buffer reads them: 12.345 and the
  // 0.0005 apart from the whole pennies, 1e3 as 1.
  EXPECT_DOUBLE_EQ(accounts.at(300).money.value(fields.scale).balance(), 0.0005);
  const auto records_taken = money_by_key(fields, fields.acc_no, [&](const unsigned char* record) {
    return !d4scan_block::is_deleted(record);
  });
  EXPECT_EQ(records_taken.at(100).records, 5);
}

TEST_F(AwkwardBooksTest, LargeBooksSplitAmongThreadsGiveTheWalksGroups) {
  std::vector<Posting> more;
  constexpr long kMore = 45000;  // enough for more than one part
  ASSERT_GT(d4scan_parts(kMore + 21), 1);
  d4pick_table(book_handles.ledger_table);
  for (long i = 0; i < kMore; ++i) {
    const double pennies = double((i * 7919) % 100000) / 100;
    add_postings({{"M", int(i % 37) * 27, "19930401", int(i % 14), "Many", int(i % 10),
                   i % 3 ? pennies : 0, i % 5 ? 0 : pennies / 7, i % 3 ? 0 : pennies, 0,
                   int(i % 23) * 40, int(i % 2)}});
  }
  for (const long deleted : {30L, 20000L, 45020L}) {
    ASSERT_EQ(d4goto_record(deleted), 0);
    d4set_deleted(true);
    ASSERT_EQ(d4write_record(), 0);
  }
  expect_walks_groups();
}

// ---- the whole reports ---------------------------------------------------------

struct WholeCase {
  const char* name;
  void (*report)();
  Settings settings;
  const char* expected;  // tests/reports/expected/
};

TEST_F(AwkwardBooksTest, EachReportPrintsWhatTheIndexWalkPrinted) {
  constexpr int kPrinter = 1, kPlain = 2;
  const WholeCase cases[] = {
      {"account balances", account_balances_report, with(kPlain, 99, 0, 999),
       "awkward.account_balances.txt"},
      {"account balances, printer, page 0", account_balances_report, with(kPrinter, 0, 0, 999),
       "awkward.account_balances.page0.prn.txt"},
      {"trial balance", trial_balance_report, with(kPlain, 99, 0, 999), "awkward.trial_balance.txt"},
      {"trial balance, printer, page 0", trial_balance_report, with(kPrinter, 0, 0, 999),
       "awkward.trial_balance.page0.prn.txt"},
      {"selected balances", selected_balances_report, with(kPlain, 99, 0, 999),
       "awkward.selected_balances.txt"},
      {"selected balances 1 to 250", selected_balances_report, with(kPlain, 99, 1, 250),
       "awkward.selected_balances.1-250.txt"},
      {"selected balances, from above to", selected_balances_report, with(kPlain, 99, 500, 100),
       "awkward.selected_balances.reversed.txt"},
      {"selected balances, printer, page 0", selected_balances_report, with(kPrinter, 0, 0, 999),
       "awkward.selected_balances.page0.prn.txt"},
      {"nominal summary", nominal_summary_report, with(kPlain, 99, 0, 999),
       "awkward.nominal_summary.txt"},
      {"nominal summary, printer, page 0", nominal_summary_report, with(kPrinter, 0, 0, 999),
       "awkward.nominal_summary.page0.prn.txt"},
      {"VAT summary", vat_summary_report, with(kPlain, 99, 0, 999), "awkward.vat_summary.txt"},
      {"VAT summary of periods 2 to 3", vat_summary_report, with(kPlain, 99, 0, 999, 2, 3),
       "awkward.vat_summary.2-3.txt"},
      {"VAT summary, periods from above to", vat_summary_report, with(kPlain, 99, 0, 999, 3, 1),
       "awkward.vat_summary.reversed.txt"},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE(c.name);
    set_options(c.settings);
    const ReportRun r = run_report_keys(c.report, "");
    EXPECT_TRUE(r.finished);
    EXPECT_STREAM(c.settings.report_type == kPrinter ? r.printer : r.screen, c.expected);
  }
}

}  // namespace
