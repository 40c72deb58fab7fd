// The cash-basis VAT summary finds its records by a pass in file order, the
// analysis by a walk through PLX35 a batch at a time. On a ledger with the awkward cases
// (VAT codes out of record order, deleted records, amounts stored as odd
// text, VAT codes stored blank or as a lone minus, periods out of range, a
// NUL in a text) each report's whole stream is the one the walk through
// PLX35 printed (tests/extrarep/expected/cash_awkward_*.txt, written by the
// reports as they walked the index).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "extrarep/vat_cash_reports.h"
#include "tests/extrarep/extrarep_fixture.h"

namespace extrarep_test {
namespace {

// Bytes put straight into the ledger file at a field of a record: what
// another program may have written, which the engine's own writes never
// store.
struct StoredBytes {
  long record;
  int BookHandles::*field;
  std::string bytes;  // the field's width
};

class VatCashAwkwardTest : public ExtraTest {
 protected:
  void SetUp() override {
    ExtraTest::SetUp();
    add_postings({
        {"S001", 100, "19930110", 1, "Sale", 5, 100.00, 17.50, 0, 0, 10, 2},         // 1
        {"C001", 1, "19930111", 1, "Cash sale", 1, 10.00, 0.50, 0, 0, 880, 0},      // 2
        {"D001", 100, "19930112", 2, "Deleted", 5, 40.00, 7.00, 0, 0, 10, 0},       // 3
        {"P001", 600, "19930113", 2, "Timber", 5, 0, 0, 80.00, 14.00, 40, 0},       // 4
        {"Z001", 100, "19930114", 2, "Exempt", 0, 33.33, 0, 0, 0, 10, 2},           // 5
        {"O001", 100, "19930115", 2, "Odd net", 1, 1.00, 0.17, 0, 0, 10, 3},        // 6
        {"O002", 600, "19930116", 3, "Odd vat", 5, 0, 0, 2.00, 0.35, 40, 3},        // 7
        {"B001", 1, "19930117", 3, "Blank code", 0, 5.00, 0, 0, 0, 880, 0},         // 8
        {"M001", 1, "19930118", 3, "Minus code", 0, 0, 0, 6.00, 0, 880, 0},         // 9
        {"R001", 100, "19930119", 3, "Settled -1", 5, 0.01, 0.01, 0, 0, 10, 0},     // 10
        {"R002", 1, "19930120", 1, "Period -1", 1, 0.02, 0, 0, 0, 880, 0},          // 11
        {"N001", 100, "19930121", 4, "Nul", 1, 0.03, 0.01, 0, 0, 10, 0},            // 12
        {"S002", 100, "19930122", 4, "Sale again", 5, 0.10, 0.02, 0, 0, 10, 4},     // 13
        {"C002", 1, "19930123", 4, "Cash again", 1, 0.20, 0.03, 0, 0, 880, 0},      // 14
        {"Q001", 600, "19930124", 4, "Bill later", 0, 0, 0, 0.30, 0, 40, 0},        // 15
        {"K001", 1, "19930125", 4, "Odd account", 5, 0.40, 0.07, 0, 0, 880, 0},     // 16
    });
    store({
        {6, &BookHandles::netrecd, "  12.345"}, {6, &BookHandles::vatrecd, "   +5.00"},
        {7, &BookHandles::netpaid, "abc     "}, {7, &BookHandles::vatpaid, "  5.5.5 "},
        {5, &BookHandles::vatrecd, "   -0.00"},   {4, &BookHandles::vatrecd, "        "},
        {13, &BookHandles::netrecd, "  0.0005"}, {8, &BookHandles::vat_code, " "},
        {9, &BookHandles::vat_code, "-"},         {10, &BookHandles::bank_rec, "-1"},
        {11, &BookHandles::period, "-1"},         {16, &BookHandles::acc_no, "1.5"},
        {12, &BookHandles::details, std::string("Nul\0in details", 15)},
    });
    ASSERT_EQ(d4goto_record(3), 0);
    d4set_deleted(true);
    ASSERT_EQ(d4write_record(), 0);
  }

  // Writes the bytes into the file, then rebuilds the ledger's indexes from
  // what the file now holds.
  static void store(const std::vector<StoredBytes>& stored) {
    d4pick_table(book_handles.ledger_table);
    d4flush_all();
    std::fstream file("PLAXON3.DBF", std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.good());
    unsigned char head[12];
    file.read(reinterpret_cast<char*>(head), sizeof head);
    const long header = head[8] | head[9] << 8, length = head[10] | head[11] << 8;
    for (const StoredBytes& s : stored) {
      const d4scan_field field = d4scan_field_of(book_handles.*s.field);
      ASSERT_EQ(size_t(field.width), s.bytes.size()) << s.bytes;
      file.seekp(header + (s.record - 1) * length + long(field.offset));
      file.write(s.bytes.data(), long(s.bytes.size()));
    }
    file.close();
    ASSERT_EQ(d4goto_record(1), 0);
    ASSERT_EQ(i4rebuild(-1), 0);
  }
};

void analysis_item() { run_report(vat_cash_analysis_report); }
void summary_item() { run_report(vat_cash_summary_report); }

TEST_F(VatCashAwkwardTest, EachReportPrintsWhatTheWalkThroughTheIndexPrinted) {
  struct Case {
    const char* file;
    void (*report)();
    int from_code, to_code, from_period, to_period;
  };
  const Case cases[] = {
      {"cash_awkward_analysis_all", analysis_item, 0, 9, 0, 99},
      {"cash_awkward_analysis_some", analysis_item, 1, 5, 2, 3},
      {"cash_awkward_summary_all", summary_item, 0, 9, 0, 99},
      {"cash_awkward_summary_some", summary_item, 0, 9, 2, 3},
  };
  for (const Case& c : cases) {
    Settings s;
    s.your_name = "Fenwick Joinery";
    s.report_type = 1;
    s.page = 30;
    s.from_account = c.from_code;
    s.to_account = c.to_code;
    s.from_period = c.from_period;
    s.to_period = c.to_period;
    set_options(s);
    const ReportRun r = run_report_keys(c.report, "");
    EXPECT_TRUE(r.finished) << c.file;
    expect_stream(r.printer, std::string(c.file) + ".txt");
  }
}

// A ledger large enough that the pass is split among threads and the
// analysis's lines are made a batch at a time, over many batches: the summary's
// sums are exact (whole pennies, made a double once), the analysis's the
// walk's, added in its order, to the last bit.
class VatCashLargeTest : public ExtraTest {
 protected:
  static constexpr long kPostings = 150000;

  void SetUp() override {
    ExtraTest::SetUp();
    for (long i = 0; i < kPostings; ++i) {
      const int account = i % 3 == 0 ? 1 : i % 3 == 1 ? 100 : 600;
      const double pence = double(i % 99991) * 0.01 + double(i % 7) * 0.1;
      add_postings({{"L", account, "19930110", int(i % 12) + 1, "Large", int(i * 7 % 11 % 3 * 2),
                     account == 600 ? 0 : pence, account == 600 ? 0 : pence * 0.175,
                     account == 600 ? pence : 0, account == 600 ? pence * 0.175 : 0, 10,
                     int(i % 13)}});
    }
  }

  // The sums of a walk through PLX35 over the records `taken`, into the
  // report's totals and (cleared at each new code) the code's.
  template <class Taken>
  static std::pair<MoneyColumns, MoneyColumns> walked_sums(Taken taken) {
    MoneyColumns all, code_sum;
    long code = -1;
    d4pick_table(book_handles.ledger_table);
    i4make_current(book_handles.plx35);
    for (d4first_record(); !d4at_end(); d4step(1)) {
      if (!taken()) continue;
      if (f4as_int(book_handles.vat_code) != code) code_sum = {};
      code = f4as_int(book_handles.vat_code);
      const MoneyColumns money = ledger_record_money();
      all.add(money);
      code_sum.add(money);
    }
    return {all, code_sum};
  }

  // The same sums made in whole pennies, each turned into pounds once.
  template <class Taken>
  static std::pair<MoneyColumns, MoneyColumns> penny_sums(Taken taken) {
    long long all[4] = {}, code_sum[4] = {};
    long code = -1;
    d4pick_table(book_handles.ledger_table);
    i4make_current(book_handles.plx35);
    for (d4first_record(); !d4at_end(); d4step(1)) {
      if (!taken()) continue;
      if (f4as_int(book_handles.vat_code) != code) std::fill(code_sum, code_sum + 4, 0);
      code = f4as_int(book_handles.vat_code);
      const MoneyColumns m = ledger_record_money();
      const double amounts[4] = {m.net_received, m.vat_received, m.net_paid, m.vat_paid};
      for (int c = 0; c < 4; ++c) {
        const long long pennies = std::llround(amounts[c] * 100);
        all[c] += pennies;
        code_sum[c] += pennies;
      }
    }
    auto pounds = [](const long long (&p)[4]) {
      return MoneyColumns{double(p[0]) / 100, double(p[1]) / 100, double(p[2]) / 100,
                          double(p[3]) / 100};
    };
    return {pounds(all), pounds(code_sum)};
  }

  static void expect_same_bits(const MoneyColumns& a, const MoneyColumns& b, const char* what) {
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
        << what << ": " << a.net_received << " " << b.net_received << ", " << a.vat_received
        << " " << b.vat_received;
  }
};

TEST_F(VatCashLargeTest, TheSummarySumsExactlyAndTheAnalysisInTheWalksOrder) {
  Settings s;
  s.report_type = 1;
  s.page = 99;
  s.from_period = 3;
  s.to_period = 10;
  set_options(s);
  ASSERT_TRUE(run_report_keys(summary_item, "").finished);
  const auto [all, last_code] = penny_sums(in_cash_period);
  expect_same_bits(report_state.report_totals, all, "summary's grand totals");
  expect_same_bits(report_state.account_totals, last_code, "summary's last code");

  // The analysis ends with the sums of the items not settled yet.
  const ReportRun r = run_report_keys(analysis_item, "");
  ASSERT_TRUE(r.finished);
  const auto [outstanding, unused] = walked_sums(
      [] { return f4as_int(book_handles.acc_no) > 99 && f4as_int(book_handles.bank_rec) == 0; });
  expect_same_bits(report_state.report_totals, outstanding, "analysis's outstanding items");
  // A line for each record taken, and for each item not settled.
  long lines = 0;
  for (size_t at = 0; (at = r.printer.find(" Large ", at)) != std::string::npos; ++at) ++lines;
  long taken = 0, unsettled = 0;
  for (d4first_record(); !d4at_end(); d4step(1)) {
    taken += in_cash_period();
    unsettled += f4as_int(book_handles.acc_no) > 99 && f4as_int(book_handles.bank_rec) == 0;
  }
  EXPECT_EQ(lines, taken + unsettled);
}

// A quit at a page stop far into the listing, while the threads make the
// lines of the next batch, ends the report there: no line after it, the
// finishing prompt, and the menu's turn again.
TEST_F(VatCashLargeTest, QAtAPageStopFarIntoTheListingEndsIt) {
  Settings s;
  s.report_type = 0;
  s.page = 99;
  s.from_period = 3;
  s.to_period = 10;
  set_options(s);
  constexpr int kStops = 500;  // about 50,000 lines, past the first batches
  const ReportRun r = run_report_keys(analysis_item, std::string(kStops, 'a') + "qa");
  ASSERT_TRUE(r.finished);
  long lines = 0, stops = 0;
  for (size_t at = 0; (at = r.screen.find(" Large ", at)) != std::string::npos; ++at) ++lines;
  for (size_t at = 0; (at = r.screen.find("Press a key,Q to Quit", at)) != std::string::npos; ++at)
    ++stops;
  EXPECT_EQ(stops, kStops + 1);
  // Each page after the first holds the 98 lines after its stop.
  EXPECT_GT(lines, 98L * kStops);
  EXPECT_LT(lines, 100L * (kStops + 1));
  EXPECT_EQ(r.screen.find("Grand Totals"), std::string::npos);
  EXPECT_NE(r.screen.rfind("Press a key to continue"), std::string::npos);
}

}  // namespace
}  // namespace extrarep_test
