// Multiple entry analysis: the grid as laid out, its two readings with the
// totals between them when Esc ends the first, the postings of the lines
// with amounts and of the VAT line, in the table and all four indexes when
// the dialogue returns, as our engine, Python's dbf module, Perl's XBase and
// the books checker read them; and a grid's postings going in together or
// not at all.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/cash_entry.h"
#include "ledger/multiple_entry.h"
#include "platform/keyboard.h"
#include "tests/ledger/entry_keys.h"
#include "tests/ledger/keys_seen.h"
#include "tests/ledger/ledger_fixture.h"
#include "tests/ledger/ledger_readback.h"
#include "tests/ledger/screen_pictures.h"
#include "tests/support/file_size_limit.h"

namespace ledger_test {
namespace {

constexpr int kEsc = 27;

// Keys in order, extended ones among them (a typed text gives each byte).
using Keys = std::vector<int>;

Keys text(std::string_view typed) { return Keys(typed.begin(), typed.end()); }

Keys join(std::initializer_list<Keys> parts) {
  Keys out;
  for (const Keys& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct GridLine {
  const char *details, *received, *paid, *nominal, *vat_code;
};
struct GridVat {
  const char *received, *paid, *nominal, *vat_code;
};

Keys header_keys(const char* reference, const char* account, const char* date, const char* period) {
  return text(fill({{reference, kRef}, {account, kAcc}, {date, kDate}, {period, kPeriod}}));
}

Keys line_keys(const GridLine& l) {
  return text(fill({{l.details, kDetails}, {l.received, kAmount}, {l.paid, kAmount}, {l.nominal, kNominal},
                    {l.vat_code, kCode}}));
}

// Ctrl-End to the VAT line's VAT code, back up to its received amount, and
// its four fields; a code typed in full then ends the reading.
Keys vat_keys(const GridVat& v) {
  const std::string amounts =
      fill({{v.received, kAmount}, {v.paid, kAmount}, {v.nominal, kNominal}, {v.vat_code, kCode}});
  return join({{key::ctrl_end, key::up, key::up, key::up}, text(amounts)});
}

// The 117.50 payment from cashbook 1 analysed over nominal 400 and 410.
Keys payment_lines() {
  return join({header_keys("M00001", "1", "050393", "01"), line_keys({"Materials", "", "60.00", "400", "1"}),
               line_keys({"Labour", "", "40.00", "410", "1"})});
}
const std::vector<std::string> kPaymentPostings = {
    "M00001|1|19930305|1|Materials|1|0.00|0.00|60.00|0.00|400|0",
    "M00001|1|19930305|1|Labour|1|0.00|0.00|40.00|0.00|410|0",
    "M00001|1|19930305|1|VAT Recd/Paid|1|0.00|0.00|0.00|17.50|890|0",
};

// A grid row as it stands on the screen: the window's borders round the
// inner text (plain ASCII), blank-padded to its 77 cells.
std::string window_row(std::string inner) {
  inner.resize(77, ' ');
  return "║" + inner + "║ ";
}

class MultipleEntryTest : public LedgerTest {
 protected:
  // Runs `action` with `keys` queued; false when they ran out first.
  static bool run_keys(const std::function<void()>& action, const Keys& keys) {
    for (const int k : keys) script_keys({k});
    return run(action, "");
  }
  std::string dir() const { return books_.dir().string(); }
  void expect_books_hold(const std::vector<std::string>& records) const {
    ledger_test::expect_books_hold(dir(), records);
  }
};

TEST_F(MultipleEntryTest, TheGridIsLaidOutAndReadLineByLine) {
  EXPECT_FALSE(run(multiple_entry_action, ""));
  expect_picture(rows_of(screen_dump()), screen_picture("multiple_entry_grid.txt"), "the grid");
  EXPECT_EQ(screen_attr(1, 27), attr::grey);
  EXPECT_EQ(screen_attr(23, 0), attr::grey);
  EXPECT_EQ(screen_attr(3, 61), attr::field);
  EXPECT_EQ(screen_attr(16, 52), attr::field);
  EXPECT_EQ(video_cursor_row(), 3);
  EXPECT_EQ(video_cursor_column(), 21);

  // The fields in reading order: the header, each line left to right, the
  // VAT line.
  std::vector<std::pair<int, int>> expected = {{1, 20}, {1, 60}, {2, 10}, {2, 40}};
  for (int row = 5; row <= 13; ++row)
    for (int column : {1, 17, 27, 37, 51}) expected.emplace_back(row, column);
  for (int column : {17, 27, 37, 51}) expected.emplace_back(14, column);
  std::vector<std::pair<int, int>> places;
  for (int f = g4first_field(w4make_current(-1)); f >= 0; f = g4next_field(f))
    places.emplace_back(g4field_row(f), g4field_column(f));
  EXPECT_EQ(places, expected);
}

TEST_F(MultipleEntryTest, CtrlHomeAndCtrlEndJumpAndTheVatCodesShowTheirHelpLine) {
  std::string help = "0 for outside scope,1 for 17.5% purchases, 5 for 17.5% sales etc";
  help.resize(80, ' ');
  const std::string none(80, ' ');
  struct Step {
    int key;  // read at this place
    int row, column;
    const std::string& message_line;
  } steps[] = {
      {key::ctrl_end, 3, 21, none},    // the reference
      {key::ctrl_home, 16, 52, help},  // the VAT line's VAT code
      {'\r', 3, 21, none},
      {'\r', 3, 61, none},
      {'\r', 4, 11, none},
      {'\r', 4, 41, none},
      {'\r', 7, 2, none},  // line 1: details, received, paid, nominal
      {'\r', 7, 18, none},
      {'\r', 7, 28, none},
      {'\r', 7, 38, none},
      {'\r', 7, 52, help},  // its VAT code
      {key::up, 8, 2, none},
      {key::esc, 7, 52, help},
  };
  KeysSeen keys;
  Keys typed;
  for (const Step& s : steps) typed.push_back(s.key);
  EXPECT_FALSE(run_keys(multiple_entry_action, typed));
  ASSERT_EQ(keys.seen().size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    const KeySeen& k = keys.seen()[i];
    EXPECT_EQ(k.cursor_row, steps[i].row) << "step " << i;
    EXPECT_EQ(k.cursor_column, steps[i].column) << "step " << i;
    EXPECT_EQ(rows_of(k.screen)[24], steps[i].message_line) << "step " << i;
  }
}

// The first reading ended past the last field: no totals, the second reading
// at once; Esc ends it and the three postings go in.
TEST_F(MultipleEntryTest, APaymentAnalysedOverTwoNominalCodesWithItsVat) {
  KeysSeen keys;
  EXPECT_TRUE(run_keys(multiple_entry_action,
                       join({payment_lines(), vat_keys({"", "17.50", "890", "1"}), text("\x1b" "yn")})));
  const KeySeen* second = keys.first_showing("Do you want to post entries ?");
  ASSERT_NE(second, nullptr);
  const KeySeen& reread = *(second - 1);
  EXPECT_EQ(reread.key, kEsc);
  EXPECT_EQ(reread.cursor_row, 3);
  EXPECT_EQ(reread.cursor_column, 21);
  EXPECT_EQ(rows_of(reread.screen)[18], window_row(" Totals "));
  EXPECT_EQ(reread.screen.find("Modify entries"), std::string::npos);
  EXPECT_EQ(second->ledger_records, 0);
  expect_books_hold(kPaymentPostings);
}

TEST_F(MultipleEntryTest, EscAddsUpTheColumnsAndTheEntriesMayBeChangedBeforePosting) {
  // Esc after the two lines; a key for the box; in the second reading
  // eleven fields on to line 2's paid amount, changed to 45.00; Esc.
  KeysSeen keys;
  EXPECT_TRUE(run_keys(multiple_entry_action,
                       join({payment_lines(), text("\x1b "), text(std::string(11, '\r')),
                             text("45.00\x1b" "yn")})));
  const KeySeen* box = keys.first_showing("Modify entries & press ESC to finish");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->key, ' ');
  const std::vector<std::string> rows = rows_of(box->screen);
  EXPECT_EQ(rows[18], window_row(" Totals              0.00    100.00   -100.00"));
  // The box over the grid's lines 4 to 8, from column 19 to column 60.
  const std::string rule = [] {
    std::string r;
    for (int i = 0; i < 40; ++i) r += "═";
    return r;
  }();
  const std::string box_rows[] = {
      "╔══Modify entries & press ESC to finish══╗", "║" + std::string(40, ' ') + "║",
      "║  Press key to continue                 ║", "║" + std::string(40, ' ') + "║", "╚" + rule + "╝"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rows[size_t(10 + i)], "║" + std::string(18, ' ') + box_rows[i] + std::string(17, ' ') + "║ ")
        << "box row " << i;
  }
  // The totals are not added up again after the change.
  const KeySeen* asked = keys.first_showing("Do you want to post entries ?");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(rows_of(asked->screen)[18], rows[18]);
  expect_books_hold({"M00001|1|19930305|1|Materials|1|0.00|0.00|60.00|0.00|400|0",
                     "M00001|1|19930305|1|Labour|1|0.00|0.00|45.00|0.00|410|0"});
}

TEST_F(MultipleEntryTest, OnlyLinesWithAmountsArePosted) {
  struct Case {
    const char* what;
    Keys keys;
    std::vector<std::string> postings;
  } cases[] = {
      {"only a VAT line",
       join({header_keys("V00001", "2", "100393", "03"), vat_keys({"5.00", "", "890", "5"}), text("\x1b")}),
       {"V00001|2|19930310|3|VAT Recd/Paid|5|0.00|5.00|0.00|0.00|890|0"}},
      {"empty, negative and two-sided lines",
       join({header_keys("V00002", "105", "110393", "03"), line_keys({"Nothing", "", "", "300", "5"}),
             line_keys({"Refund", "-5.00", "3.00", "300", "5"}), line_keys({"Both", "7.00", "2.00", "301", "0"}),
             text("\x1b \x1b")}),
       {"V00002|105|19930311|3|Both|0|7.00|0.00|2.00|0.00|301|0"}},
      {"nothing at all", text("\x1b \x1b"), {}},
      // A two-digit year takes the century nearest today: 26 is 2026.
      {"a date of this century",
       join({header_keys("V00003", "2", "010426", "04"), vat_keys({"1.00", "", "890", "5"}), text("\x1b")}),
       {"V00003|2|20260401|4|VAT Recd/Paid|5|0.00|1.00|0.00|0.00|890|0"}},
  };
  std::vector<std::string> all;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_screen();
    EXPECT_TRUE(run_keys(multiple_entry_action, join({c.keys, text("yn")})));
    all.insert(all.end(), c.postings.begin(), c.postings.end());
    EXPECT_EQ(engine_records(), all);
  }
  expect_books_hold(all);
}

TEST_F(MultipleEntryTest, NothingIsWrittenBeforeTheFirstQuestionAndNoThenYesGivesAFreshGrid) {
  const Keys keys = join({payment_lines(), vat_keys({"", "17.50", "890", "1"}), text("\x1b")});
  EXPECT_FALSE(run_keys(multiple_entry_action, keys));
  EXPECT_NE(screen_dump().find("Do you want to post entries ?"), std::string::npos) << screen_dump();
  EXPECT_TRUE(engine_records().empty());
  fresh_screen();
  KeysSeen seen;
  EXPECT_FALSE(run_keys(multiple_entry_action, join({keys, text("ny")})));
  expect_picture(rows_of(screen_dump()), screen_picture("multiple_entry_grid.txt"), "after n, y");
  const KeySeen* more = seen.first_showing("Do you want to post more entries ?");
  ASSERT_NE(more, nullptr);
  EXPECT_NE(more->screen.find("║  Yes or No? Enter Y or N !"), std::string::npos) << more->screen;
  EXPECT_TRUE(engine_records().empty());
  // And the dialogue goes on until no more is wanted.
  fresh_screen();
  EXPECT_TRUE(run_keys(multiple_entry_action, join({keys, text("yy"), keys, text("yN")})));
  std::vector<std::string> twice = kPaymentPostings;
  twice.insert(twice.end(), kPaymentPostings.begin(), kPaymentPostings.end());
  EXPECT_EQ(engine_records(), twice);
}

// A value the ledger cannot hold, met on the second line or on the VAT line:
// the postings before it come out again, the error names the field, and the
// grid is read again. (The grid's fields are too narrow to type such values;
// a caller that sets the variables meets the same.)
TEST_F(MultipleEntryTest, AGridThatCannotBeWrittenWholeLeavesNothing) {
  struct Case {
    double second_paid, vat_paid;
    const char* named;
  } cases[] = {{123456.78, 17.50, "NETPAID"}, {40.0, 123456.78, "VATPAID"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    fresh_screen();
    cash_reference = "M00001";
    cashbook_number = 1;
    cash_date = "19930305";
    entry_period = 1;
    entry_lines = {};
    entry_lines[0] = {"Materials      ", 0, 60.0, 400, 1};
    entry_lines[1] = {"Labour         ", 0, c.second_paid, 410, 1};
    vat_line = {0, c.vat_paid, 890, 1};
    KeysSeen keys;
    DialogueTurn turn = DialogueTurn::done;
    EXPECT_TRUE(run([&] { turn = multiple_entry_confirm(); }, "y "));
    EXPECT_EQ(turn, DialogueTurn::same_form);
    const KeySeen* error = keys.first_showing("Error Number:  210");
    ASSERT_NE(error, nullptr) << keys.seen().back().screen;
    EXPECT_NE(error->screen.find(c.named), std::string::npos) << error->screen;
    EXPECT_TRUE(engine_records().empty());
  }
  expect_books_hold({});
}

// The disk fills up before the VAT posting: none of the three stays, the
// error names the table, the grid comes back as typed, and once there is
// room again it posts as usual.
TEST_F(MultipleEntryTest, AFullDiskBeforeTheLastPostingLeavesNoneAndTheGridComesBackAsTyped) {
  // Enough postings first that the table outgrows the index files, whose
  // blocks the limit must leave alone.
  d4pick_table(book_handles.ledger_table);
  std::vector<std::string> records;
  for (int i = 0; i < 20; ++i) {
    d4blank_record();
    f4put_text(book_handles.cashref2, ("P" + std::to_string(10000 + i)).c_str());
    ASSERT_EQ(d4add_record(), 0);
  }
  records = engine_records();
  d4flush_all();
  std::optional<plaxon_test::FileSizeLimit> full;
  full.emplace(fs::file_size(books_.dir() / "PLAXON3.DBF") + 2 * 73 + 36);  // two postings
  constexpr int kDismiss = key::f10;
  KeysSeen keys;
  keys.on_key(kDismiss, [&] { full.reset(); });
  EXPECT_TRUE(run_keys(multiple_entry_action, join({payment_lines(), vat_keys({"", "17.50", "890", "1"}),
                                                    {kEsc, 'y', kDismiss, kEsc, ' ', kEsc, 'y', 'n'}})));
  full.reset();

  const KeySeen* error = keys.first_showing("Error Number:  90");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->key, kDismiss);
  EXPECT_NE(error->screen.find("PLAXON3.DBF"), std::string::npos) << error->screen;
  const KeySeen& again = *(error + 1);
  EXPECT_EQ(again.key, kEsc);
  EXPECT_EQ(again.ledger_records, 20);
  const std::vector<std::string> rows = rows_of(again.screen);
  EXPECT_EQ(rows[3], window_row(" Reference          M00001    Cashbook/Account Number         1"));
  EXPECT_EQ(rows[7], window_row(" Materials           0.00     60.00  400           1"));
  EXPECT_EQ(rows[16], window_row(" VAT Recd/paid       0.00     17.50  890           1"));

  records.insert(records.end(), kPaymentPostings.begin(), kPaymentPostings.end());
  expect_books_hold(records);
}

}  // namespace
}  // namespace ledger_test
