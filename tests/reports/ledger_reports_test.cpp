// The ledger's account and list reports over the small books, each in its
// screen and its printer form, against the outputs worked out from their
// layouts (tests/reports/expected/), and their edge cases: ranges, quitting
// at each kind of stop, the report types.
#include <string>
#include <vector>

#include "ledger/report_actions.h"
#include "tests/reports/small_books.h"

namespace {

using namespace report_test;

class LedgerReportsTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    add_small_books();
  }
};

struct Layout {
  const char* name;
  void (*action)();
  Settings settings;
  std::string keys;
  const char* screen;   // expected file of handle 1, or nullptr for nothing
  const char* printer;  // expected file of PRINTER.PRN, or nullptr for nothing
};

Settings with(Settings s, int report_type, int page, int pause = 0, int print_address = 0) {
  s.report_type = report_type;
  s.page = page;
  s.pause = pause;
  s.print_address = print_address;
  return s;
}

Settings accounts(Settings s, int from, int to) {
  s.from_account = from;
  s.to_account = to;
  return s;
}

Settings periods(Settings s, int from, int to) {
  s.from_period = from;
  s.to_period = to;
  return s;
}

TEST_F(LedgerReportsTest, EachReportPrintsItsLayout) {
  const Settings owner = owner_settings();
  const Layout layouts[] = {
      // A key before each of the four statements, and at the end.
      {"statements on the screen", statements_report, with(owner, 0, 23), "\r\r\r\r\r",
       "statements_screen.txt", nullptr},
      // The paper-change box before the second, third and fourth statements.
      {"statements on the printer", statements_report, with(owner, 1, 60, 1, 1), "\r\r\r",
       nullptr, "statements_printer.txt"},
      // Six sections, a page stop after the third item of 100 and of 500, the end.
      {"account history on the screen", account_history_report, with(owner, 0, 9),
       std::string(9, '\r'), "history_screen.txt", nullptr},
      {"account history on the printer", account_history_report, with(owner, 1, 60, 0, 1), "",
       nullptr, "history_printer.txt"},
      {"transactions by reference on the screen", transactions_by_reference_report,
       periods(with(owner, 0, 8), 1, 2), "\r\r\r", "transactions_screen.txt", nullptr},
      {"transactions by reference on the printer", transactions_by_reference_report,
       periods(with(owner, 1, 8), 1, 2), "", nullptr, "transactions_printer.txt"},
      {"names by name on the screen", names_by_name_report, with(owner, 0, 23), "\r",
       "names_by_name_screen.txt", nullptr},
      {"names by name on the printer", names_by_name_report, with(owner, 1, 23), "", nullptr,
       "names_by_name_printer.txt"},
      {"names by number on the screen", names_by_number_report, with(owner, 0, 8), "\r\r\r",
       "names_by_number_screen.txt", nullptr},
      {"names by number on the printer", names_by_number_report, with(owner, 1, 8), "",
       nullptr, "names_by_number_printer.txt"},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    expect_report(l.action, l.settings, l.keys, l.screen ? expected_stream(l.screen) : "",
                  l.printer ? expected_stream(l.printer) : "");
  }
}

// The stream up to the end of the `n`th `marker`.
std::string through(const std::string& stream, const std::string& marker, int n) {
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = stream.find(marker, i == 0 ? 0 : at + marker.size());
    if (at == std::string::npos) return "(" + marker + " not found)";
  }
  return stream.substr(0, at + marker.size());
}

std::string without(std::string stream, const std::string& text) {
  for (size_t at; (at = stream.find(text)) != std::string::npos;) stream.erase(at, text.size());
  return stream;
}

const std::string kStop = "\r\n Press return (Q to Quit)";
const std::string kEnd = "\r\n Press return ";

TEST_F(LedgerReportsTest, RangesQuittingAndReportTypes) {
  const Settings screen = with(owner_settings(), 0, 23);
  const Settings printer = with(owner_settings(), 1, 60, 1, 1);
  const std::string statements = expected_stream("statements_screen.txt");
  const std::string statements_printed = expected_stream("statements_printer.txt");
  const std::string history = expected_stream("history_screen.txt");
  const std::string transactions = expected_stream("transactions_screen.txt");
  struct Case {
    const char* name;
    void (*action)();
    Settings settings;
    std::string keys;
    std::string screen, printer;
  };
  const Case cases[] = {
      {"one account: its statement", statements_report, accounts(screen, 100, 100), "\r\r",
       expected_stream("statements_100_screen.txt"), ""},
      {"the first account's statement even with nothing open", statements_report,
       accounts(screen, 999, 999), "\r\r", expected_stream("statements_999_screen.txt"), ""},
      {"a history lists reconciled items", account_history_report, accounts(screen, 999, 999),
       "\r\r", expected_stream("history_999_screen.txt"), ""},
      {"statements: a range without records", statements_report, accounts(screen, 600, 700), "\r",
       kEnd, ""},
      {"statements: from above to", statements_report, accounts(screen, 500, 100), "\r", kEnd, ""},
      {"history: a range without records", account_history_report, accounts(screen, 600, 700),
       "\r", kEnd, ""},
      {"history printed: a range without records", account_history_report,
       accounts(printer, 600, 700), "", "", "\f"},
      {"Q before the first statement", statements_report, screen, "Q\r", kStop + kEnd, ""},
      {"q before the second statement", statements_report, screen, "\rq\r",
       through(statements, kStop, 2) + kEnd, ""},
      {"Q at a page stop", account_history_report, with(screen, 0, 9), "\r\r\r\rQ\r",
       through(history, kStop, 5) + kEnd, ""},
      {"Q at a page stop of transactions", transactions_by_reference_report,
       periods(with(screen, 0, 8), 1, 2), "Q\r",
       through(transactions, "\r\n Press a key to continue", 1) + kEnd, ""},
      {"Q in the paper-change box", statements_report, printer, "Q", "",
       through(statements_printed, "\f", 1)},
      {"type 2: the screen's report without its stops", statements_report, with(screen, 2, 0),
       "", without(without(statements, kStop), kEnd), ""},
      {"periods at both ends of the range", transactions_by_reference_report,
       periods(with(screen, 2, 23), 3, 3), "",
       "\r\n Transactions Summary Under Reference code."
       "\r\n==============================================="
       "\r\n From Period  3      To Period  3"
       "\r\nRef    A/C  DATE    Per V Net Recd VAT Recd Net Paid VAT Paid Details        "
       "\r\n------ --  -------- --  - -------- -------- -------- -------- ---------------"
       "\r\nJ001     0 01/03/93  3  0    10.00     0.00     0.00     0.00 Opening journal",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_report(c.action, c.settings, c.keys, c.screen, c.printer);
  }
}

// A report left at a stop leaves the ledger where its walk stood: a
// statement's on the record it stopped at, a history's where it was before
// (it never moves the ledger until it ends); one that ends stands past the
// range's last record.
TEST_F(LedgerReportsTest, QuittingLeavesTheLedgerWhereTheWalkStood) {
  const Settings screen = with(owner_settings(), 0, 23);
  // The records in account order, as the walk meets them.
  d4pick_table(book_handles.ledger_table);
  i4make_current(book_handles.plx33);
  std::vector<long> in_order;
  for (int r = d4first_record(); r == r4success; r = d4step(1)) in_order.push_back(d4record_number());
  ASSERT_GE(in_order.size(), 3u);
  const auto stands_after = [](void (*action)(), const Settings& s, const char* keys, long before) {
    set_options(s);
    d4pick_table(book_handles.ledger_table);
    EXPECT_EQ(d4goto_record(before), r4success);
    run_report_keys(action, keys);
    d4pick_table(book_handles.ledger_table);
    return d4at_end() ? 0L : d4record_number();
  };
  EXPECT_EQ(stands_after(statements_report, screen, "Q\r", in_order.back()), in_order.front())
      << "before the first statement: on its account's first record";
  EXPECT_EQ(stands_after(account_history_report, screen, "Q\r", in_order[1]), in_order[1])
      << "a history left at its first stop";
  EXPECT_EQ(stands_after(statements_report, with(screen, 2, 0), "", in_order[1]), 0)
      << "statements to their end: past the last record";
}

// With PAUSE 1 each printed history section after the first starts on a new
// page, after the paper-change box; with PAUSE 0 they share the page.
TEST_F(LedgerReportsTest, PrintedHistorySectionsTakeNewPagesOnlyWithPause) {
  // The same lines, with a form feed before each section but the first.
  std::string expected = expected_stream("history_printer.txt");
  const std::string block = "\r\n" + std::string(30, ' ') + "Plaxon Traders ";
  for (size_t at = expected.find(block, 1); at != std::string::npos;
       at = expected.find(block, at + block.size() + 1))
    expected.insert(at++, "\f");
  expect_report(account_history_report, with(owner_settings(), 1, 60, 1, 1), "\r\r\r\r\r", "",
                expected);
}

// A later account's statement is printed from the items held while its
// balance was summed, or, for an account with more open items than are
// held, by walking its records again: either way it reads as the statement
// of that account alone.
TEST_F(ReportTest, ALaterStatementReadsAsTheAccountAlone) {
  struct Case {
    int first, later, items;
    const char* last_balance;
  };
  const Case cases[] = {{1, 100, 3, "      2.50"}, {200, 300, 5000, "   5356.25"}};
  for (const Case& c : cases) {
    add_postings({{"A1", c.first, "19930104", 1, "Float", 0, 50.00, 0, 0, 0, 100, 0}});
    d4pick_table(book_handles.ledger_table);
    for (int i = 0; i < c.items; ++i) {
      d4blank_record();
      f4put_text(book_handles.cashref2, ("B" + std::to_string(i)).c_str());
      f4put_int(book_handles.acc_no, c.later);
      f4put_text(book_handles.date, "19930210");
      f4put_int(book_handles.period, 2);
      f4put_text(book_handles.details, "Item");
      f4put_double(book_handles.netrecd, 1.25);
      f4put_int(book_handles.bank_rec, i % 7 == 0 ? 4 : 0);  // some reconciled
      ASSERT_EQ(d4add_record(), 0);
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    Settings s;
    s.report_type = 2;
    set_options(accounts(s, c.first, c.first));
    const std::string first = run_report_keys(statements_report, "").screen;
    set_options(accounts(s, c.later, c.later));
    const std::string later = run_report_keys(statements_report, "").screen;
    set_options(accounts(s, c.first, c.later));
    const ReportRun both = run_report_keys(statements_report, "");
    EXPECT_TRUE(both.finished);
    EXPECT_EQ(both.screen.size(), first.size() + later.size());
    EXPECT_TRUE(both.screen == first + later);
    EXPECT_TRUE(later.ends_with(c.last_balance)) << "the last running balance";
  }
}

}  // namespace
