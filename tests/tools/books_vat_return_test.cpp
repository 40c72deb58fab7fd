// books vat-return: the nine boxes by invoice and on the cash basis, worked
// out by hand on small books and against the dbf module's own sums of the
// VAT summaries on large demo books and against extrarep's printed summary by
// receipts & payments; bad input refused.
#include <gtest/gtest.h>

#include "tests/tools/books_fixture.h"

namespace {

using namespace books_test;

// Sales codes 5-9, purchases 1-4, 0 outside the scope. Invoices of period 3
// settled later, a cashbook sale whose BANK_REC must not matter, an unsettled
// purchase invoice, credit notes on both sides, and a period outside.
std::vector<demo_posting> hand_postings() {
  return {
      posting(101, 3, 5, 100.00, 17.50, 0, 0, 5),     // sales invoice, settled in 5
      posting(102, 3, 5, 0, 0, 20.00, 3.50, 3),       // sales credit note
      posting(2, 3, 6, 10.99, 1.92, 0, 0, 7),         // cash sale, cleared in 7
      posting(501, 3, 1, 0, 0, 200.50, 35.09, 0),     // purchase invoice, not settled
      posting(502, 4, 4, 5.00, 0.88, 0, 0, 4),        // purchase credit note
      posting(1, 4, 1, 0, 0, 40.00, 7.00, 0),         // expense paid from the bank
      posting(1, 3, 0, 500.00, 9.99, 0, 0, 3),        // outside the scope, VAT or not
      posting(103, 4, 9, 0.75, 0.13, 0, 0, 4),        // the special code is a sales code
      posting(101, 6, 5, 1000.00, 175.00, 0, 0, 6),   // a later period
  };
}

std::string body(const char* key, const char* b1, const char* b4, const char* b5,
                 const char* b6, const char* b7) {
  return std::string("{\n") + "  \"periodKey\": \"" + key + "\",\n" +
         "  \"vatDueSales\": " + b1 + ",\n" + "  \"vatDueAcquisitions\": 0.00,\n" +
         "  \"totalVatDue\": " + b1 + ",\n" + "  \"vatReclaimedCurrPeriod\": " + b4 + ",\n" +
         "  \"netVatDue\": " + b5 + ",\n" + "  \"totalValueSalesExVAT\": " + b6 + ",\n" +
         "  \"totalValuePurchasesExVAT\": " + b7 + ",\n" +
         "  \"totalValueGoodsSuppliedExVAT\": 0,\n" + "  \"totalAcquisitionsExVAT\": 0,\n" +
         "  \"finalised\": false\n}\n";
}

TEST(BooksVatReturn, BoxesWorkedOutByHand) {
  ScratchDir scratch;
  make_books(scratch.path(), hand_postings());
  const struct {
    const char* periods;
    bool cash;
    const char *box1, *box4, *box5, *box6, *box7;
  } cases[] = {
      // By invoice: every posting of periods 3-4 but code 0.
      {"3-4", false, "16.05", "41.21", "25.16", "91", "235"},
      {"3", false, "15.92", "35.09", "19.17", "90", "200"},
      // Cash: cashbook postings by PERIOD, ledger postings by BANK_REC; the
      // unsettled purchase invoice counts nowhere. Box 1 may go negative, and
      // pence are dropped towards nought.
      {"3-4", true, "-1.45", "6.12", "7.57", "-8", "35"},
      {"5-5", true, "17.50", "0.00", "17.50", "100", "0"},
      {"7-7", true, "0.00", "0.00", "0.00", "0", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.periods) + (c.cash ? " cash" : " invoice"));
    std::vector<std::string> args = {"vat-return", scratch.str(), "--periods", c.periods,
                                     "--json", "--period-key", "26A1"};
    if (c.cash) args.push_back("--cash");
    const auto run = run_books(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, body("26A1", c.box1, c.box4, c.box5, c.box6, c.box7));
  }
}

TEST(BooksVatReturn, TableNamesTheTraderAndSaysWhetherToPayOrReclaim) {
  ScratchDir scratch;
  make_books(scratch.path(), hand_postings());
  ASSERT_EQ(run_books({"demo", (scratch / "demo").string()}).status, 0);
  const auto reclaim = run_books({"vat-return", scratch.str(), "--periods", "3-4"});
  ASSERT_EQ(reclaim.status, 0) << reclaim.err;
  EXPECT_NE(reclaim.out.find("Box 5  Net VAT to reclaim"), std::string::npos) << reclaim.out;
  EXPECT_NE(reclaim.out.find("Box 1  VAT due on sales and other outputs"), std::string::npos);
  EXPECT_NE(reclaim.out.find("16.05\n"), std::string::npos);
  EXPECT_TRUE(reclaim.out.starts_with("VAT return for periods 3 to 4, by invoice\n")) << reclaim.out;
  const auto pay = run_books({"vat-return", scratch.str(), "--periods", "5-5", "--cash"});
  EXPECT_NE(pay.out.find("Box 5  Net VAT to pay"), std::string::npos) << pay.out;
  const auto demo = run_books({"vat-return", (scratch / "demo").string(), "--periods", "1-6"});
  EXPECT_TRUE(demo.out.starts_with("Fenwick Joinery, VAT registration GB 284 1937 55\n"))
      << demo.out;
  const auto finalised = run_books({"vat-return", scratch.str(), "--periods", "5", "--json",
                                    "--period-key", "26A2", "--finalised"});
  EXPECT_NE(finalised.out.find("\"finalised\": true"), std::string::npos) << finalised.out;
}

TEST(BooksVatReturn, AgreesWithTheSummariesOnLargeBooks) {
  ScratchDir scratch;
  const std::string dir = (scratch / "books").string();
  ASSERT_EQ(run_books({"demo", dir, "--postings", "100000"}).status, 0);
  const struct {
    const char* from;
    const char* to;
    bool cash;
  } cases[] = {{"1", "6", false}, {"2", "4", false}, {"1", "6", true}, {"3", "5", true}};
  for (const auto& c : cases) {
    const std::string periods = std::string(c.from) + "-" + c.to;
    SCOPED_TRACE(periods + (c.cash ? " cash" : " invoice"));
    std::vector<std::string> args = {"vat-return", dir, "--periods", periods, "--json",
                                     "--period-key", "26A1"};
    if (c.cash) args.push_back("--cash");
    const auto run = run_books(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto body_file = scratch / "body.json";
    std::ofstream(body_file) << run.out;
    const auto check = run_program({kSystemPython, script_path("ledger_sums_dbf.py"), "vat", dir,
                                    c.from, c.to, c.cash ? "cash" : "invoice",
                                    body_file.string()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
  }
}

// The cash basis at its edges: accounts 99 and 100 either side of the
// cashbook's end, a cashbook item settled outside the range, a ledger item
// settled in a period that lies in the range while its own does not, and a
// posting marked for deletion, which counts until a pack.
std::vector<demo_posting> cash_edge_postings() {
  std::vector<demo_posting> postings = hand_postings();
  postings.push_back(posting(99, 2, 6, 12.34, 2.16, 0, 0, 9));    // cashbook: PERIOD
  postings.push_back(posting(100, 9, 6, 45.67, 7.99, 0, 0, 2));   // ledger: BANK_REC
  postings.push_back(posting(600, 1, 2, 0, 0, 81.20, 14.21, 2));  // deleted below
  postings.push_back(posting(98, 2, 3, 0, 0, 0.99, 0.17, 0));     // cashbook, never cleared
  return postings;
}

void mark_last_posting_deleted(const std::filesystem::path& dir) {
  InDirectory here(dir);
  ASSERT_GE(d4engine_start(), 0);
  ASSERT_GE(d4open_table("PLAXON3"), 0);
  ASSERT_EQ(d4goto_record(d4record_count() - 1), 0);
  d4set_deleted(true);
  ASSERT_EQ(d4write_record(), 0);
  d4close_every();
}

// extrarep's "5 VAT Summary by receipts & payments" printed to PRINTER.PRN
// for each range, its boxes read off the code lines and compared with
// books vat-return --cash. On the large books a range of many periods
// overflows the summary's columns into stars; the script compares the boxes
// that can still be read and fails only if none can. Then what the cash basis
// leaves out: over periods 1-12 the VAT by invoice is the VAT on the cash
// basis plus that of the outstanding items of extrarep's VAT analysis.
TEST(BooksVatReturn, CashBasisAgreesWithExtrarepsSummaryByReceiptsAndPayments) {
  ScratchDir scratch;
  make_books(scratch / "hand", hand_postings());
  make_books(scratch / "edges", cash_edge_postings());
  mark_last_posting_deleted(scratch / "edges");
  ASSERT_EQ(run_books({"demo", (scratch / "demo").string(), "--postings", "100000"}).status, 0);
  const struct {
    const char* books;
    std::vector<std::string> ranges;
  } cases[] = {
      {"hand", {"3-4", "5-5", "7-7", "1-12"}},
      {"edges", {"1-2", "2-2", "3-9", "9-12"}},
      {"demo", {"1-1", "4-4", "6-6", "2-3", "1-6", "7-12"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.books);
    std::vector<std::string> argv = {kSystemPython, script_path("vat_cash_cross_check.py"),
                                     std::string(PLAXON_BINARY_DIR) + "/extrarep/extrarep",
                                     books_binary(), (scratch / c.books).string()};
    argv.insert(argv.end(), c.ranges.begin(), c.ranges.end());
    const auto run = run_program(argv);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
  }
}

TEST(BooksVatReturn, BadInputIsRefused) {
  ScratchDir scratch;
  make_books(scratch / "books", {});
  std::filesystem::create_directory(scratch / "empty");
  const std::string books = (scratch / "books").string();
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"vat-return", books, "--periods", "0-3"}, 2, "the periods run from 1 to 12"},
      {{"vat-return", books, "--periods", "10-13"}, 2, "the periods run from 1 to 12"},
      {{"vat-return", books, "--periods", "5-2"}, 2, "the first period comes after the last"},
      {{"vat-return", books, "--periods", "q1"}, 2, "needs two periods as A-B"},
      {{"vat-return", books}, 2, "--periods A-B is needed"},
      {{"vat-return", books, "--periods", "1-3", "--json"}, 2, "--json needs --period-key"},
      {{"vat-return", (scratch / "empty").string(), "--periods", "1-3"}, 1, "no books here"},
      {{"vat-return", (scratch / "none").string(), "--periods", "1-3"}, 1, "no such folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto run = run_books(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
