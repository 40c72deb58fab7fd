// The gross and net entry screens: VAT calculated from the record's VAT code
// at the rates of the options record, as stored in PLAXON3.
#include <cmath>
#include <string>

#include "data/options_record.h"
#include "data/options_screens.h"
#include "ledger/entry_actions.h"
#include "ledger/vat_hooks.h"
#include "platform/keyboard.h"
#include "tests/ledger/entry_keys.h"
#include "tests/ledger/ledger_fixture.h"

namespace ledger_test {
namespace {

struct Stored {
  double netrecd, vatrecd, netpaid, vatpaid;
};

// The amounts of ledger record `n` as read back from the file.
Stored stored(long n) {
  d4pick_table(book_handles.ledger_table);
  EXPECT_EQ(d4goto_record(n), 0);
  return {f4as_double(book_handles.netrecd), f4as_double(book_handles.vatrecd),
          f4as_double(book_handles.netpaid), f4as_double(book_handles.vatpaid)};
}

long ledger_records() {
  d4pick_table(book_handles.ledger_table);
  return d4record_count();
}

// Gross form keys: reference to VAT code, the two gross amounts, then the
// nominal code and reconciliation period; net and VAT fields left as they are.
std::string gross_keys(std::string_view code, std::string_view gross_in,
                       std::string_view gross_out, std::string_view net_out = "",
                       std::string_view vat_out = "") {
  return fill({{"INV001", kRef}, {"100", kAcc}, {"050393", kDate}, {"01", kPeriod},
               {"Gross test", kDetails}, {code, kCode}, {gross_in, kAmount}, {"", kAmount},
               {"", kAmount}, {gross_out, kAmount}, {net_out, kAmount}, {vat_out, kAmount},
               {"400", kNominal}, {"00", kRec}});
}

std::string net_keys(std::string_view code, std::string_view ask, std::string_view net_in,
                     std::string_view vat_in, std::string_view net_out = "") {
  return fill({{"INV002", kRef}, {"100", kAcc}, {"050393", kDate}, {"01", kPeriod},
               {"Net test", kDetails}, {code, kCode}, {ask, kYesNo}, {net_in, kAmount},
               {vat_in, kAmount}, {net_out, kAmount}, {"", kAmount}, {"400", kNominal},
               {"00", kRec}});
}

class VatEntryTest : public LedgerTest {};

TEST_F(VatEntryTest, GrossReceivableIsSplitAndTheGrossShowsNilAgain) {
  // "A" adds a blank record; the script ends with the form shown again.
  EXPECT_FALSE(run(gross_entry, "A" + gross_keys("1", "117.50", "")));
  // Form row 8 is screen row 10; the gross field at column 25 is screen 26.
  EXPECT_EQ(screen_text(10, 26, 8), "    0.00") << screen_dump();
  EXPECT_EQ(screen_text(11, 6, 8), "  100.00");
  EXPECT_EQ(screen_text(11, 26, 8), "   17.50");
  reopen();
  ASSERT_EQ(ledger_records(), 1);
  const Stored s = stored(1);
  EXPECT_DOUBLE_EQ(s.netrecd, 100.00);
  EXPECT_DOUBLE_EQ(s.vatrecd, 17.50);
}

TEST_F(VatEntryTest, GrossCases) {
  struct Case {
    const char* code;
    const char* gross_in;
    const char* gross_out;
    Stored expected;
    const char* net_out = "";  // typed on the payable side's net and VAT
    const char* vat_out = "";
  } cases[] = {
      {"1", "117.50", "", {100.00, 17.50, 0, 0}},
      {"5", "", "235.00", {0, 0, 200.00, 35.00}},
      {"0", "50.00", "", {50.00, 0, 0, 0}},   // code 0: net = gross
      {"3", "80.00", "", {80.00, 0, 0, 0}},   // a code whose rate is 0
      // The receivable side wins; the payable side keeps what was typed.
      {"1", "50.00", "50.00", {42.55, 7.45, 1.00, 2.00}, "1.00", "2.00"},
      {"1", "1.00", "", {0.85, 0.15, 0, 0}},  // net and VAT rounded apiece
      {"1", "", "", {0, 0, 3.00, 4.00}, "3.00", "4.00"},  // no gross: nothing worked out
  };
  long n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("code ") + c.code + " in " + c.gross_in + " out " + c.gross_out);
    EXPECT_TRUE(run(gross_entry, "A" + gross_keys(c.code, c.gross_in, c.gross_out, c.net_out,
                                                     c.vat_out) +
                                  "X"));
    ASSERT_EQ(ledger_records(), ++n);
    const Stored s = stored(n);
    EXPECT_NEAR(s.netrecd, c.expected.netrecd, 1e-9);
    EXPECT_NEAR(s.vatrecd, c.expected.vatrecd, 1e-9);
    EXPECT_NEAR(s.netpaid, c.expected.netpaid, 1e-9);
    EXPECT_NEAR(s.vatpaid, c.expected.vatpaid, 1e-9);
  }
}

TEST_F(VatEntryTest, NetCases) {
  struct Case {
    const char* code;
    const char* ask;
    const char* net_in;
    const char* vat_in;
    const char* net_out;
    double vatrecd, vatpaid;
  } cases[] = {
      {"5", "Y", "100.00", "", "", 17.50, 0},
      {"5", "t", "100.00", "", "", 17.50, 0},
      {"5", "N", "100.00", "3.00", "", 3.00, 0},  // not asked: the typed VAT stays
      {"5", "", "100.00", "3.00", "", 3.00, 0},
      {"5", "Y", "0.03", "", "", 0.01, 0},        // 0.00525 stored to the penny
      {"0", "Y", "100.00", "3.00", "", 0.00, 0},
      {"1", "Y", "10.00", "", "20.00", 1.75, 3.50},  // both sides when both are positive
  };
  long n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("code ") + c.code + " ask '" + c.ask + "' net " + c.net_in);
    EXPECT_TRUE(
        run(net_entry, "A" + net_keys(c.code, c.ask, c.net_in, c.vat_in, c.net_out) + "X"));
    ASSERT_EQ(ledger_records(), ++n);
    EXPECT_NEAR(stored(n).vatrecd, c.vatrecd, 1e-9);
    EXPECT_NEAR(stored(n).vatpaid, c.vatpaid, 1e-9);
    EXPECT_EQ(calculate_vat_flag, 0);
  }
}

TEST_F(VatEntryTest, NextEntryUsesTheRateChangedOnTheOptionsScreen) {
  EXPECT_TRUE(run(net_entry, "A" + net_keys("5", "Y", "100.00", "") + "X"));
  // Modify the options record: to its last field, up five to VAT5, type the
  // new rate (which fills the field), to the last field again, and save.
  script_type("M");
  script_keys({key::ctrl_end, key::up, key::up, key::up, key::up, key::up});
  script_type("15.00");
  script_keys({key::ctrl_end, key::enter});
  EXPECT_TRUE(run(options_screen, "X"));
  EXPECT_TRUE(run(net_entry, "A" + net_keys("5", "Y", "100.00", "") + "X"));
  EXPECT_TRUE(run(gross_entry, "A" + gross_keys("5", "115.00", "") + "X"));
  ASSERT_EQ(ledger_records(), 3);
  EXPECT_NEAR(stored(1).vatrecd, 17.50, 1e-9);
  EXPECT_NEAR(stored(2).vatrecd, 15.00, 1e-9);
  EXPECT_NEAR(stored(3).netrecd, 100.00, 1e-9);
  EXPECT_NEAR(stored(3).vatrecd, 15.00, 1e-9);
}

TEST_F(VatEntryTest, WithoutAnOptionsRecordKeyedOneEveryRateIsNil) {
  d4pick_table(book_handles.options_table);
  ASSERT_EQ(d4goto_record(1), 0);
  f4put_int(book_handles.options.option, 2);  // a second entry, not the options record
  ASSERT_EQ(d4write_record(), 0);
  load_vat_rates();
  for (int code = 0; code <= 9; ++code) EXPECT_EQ(vat_rate_of(code), 0.0) << code;
}

TEST_F(VatEntryTest, AnAbandonedEditLeavesTheStoredRecordAlone) {
  // A gross amount or a "Calculate VAT?" answer typed and then abandoned with
  // Esc or Ctrl-Q must not be worked into the record drawn afterwards (the
  // hooks run on every draw), to be written when the screen ends.
  struct Case {
    const char* what;
    void (*action)();
    std::string keys;  // from the record on the form to the abandoning key
  } cases[] = {
      {"gross, Modify, Esc", gross_entry, "M" + std::string(6, '\r') + "117.50\x1b"},
      {"gross, Modify, Ctrl-Q", gross_entry, "M" + std::string(6, '\r') + "117.50\x11"},
      {"gross, Add, Esc", gross_entry, "A" + std::string(6, '\r') + "117.50\x1b"},
      {"gross, Esc in the gross field", gross_entry, "M" + std::string(6, '\r') + "117\x1b"},
      {"net, Modify, Esc", net_entry, "M" + std::string(6, '\r') + "Y\x1b"},
      {"net, Add, Esc", net_entry, "A" + std::string(6, '\r') + "Y\x1b"},
  };
  long n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_screen();
    // The last record in reference order, which the screen starts on.
    d4pick_table(book_handles.ledger_table);
    d4blank_record();
    f4put_text(book_handles.cashref2, ("OLD00" + std::to_string(++n)).c_str());
    f4put_int(book_handles.vat_code, 1);
    f4put_double(book_handles.netrecd, 10.00);
    f4put_double(book_handles.vatrecd, 1.00);
    ASSERT_EQ(d4add_record(), 0);
    EXPECT_TRUE(run(c.action, c.keys + "X"));
    reopen();
    ASSERT_EQ(ledger_records(), n);
    const Stored s = stored(n);
    EXPECT_NEAR(s.netrecd, 10.00, 1e-9);
    EXPECT_NEAR(s.vatrecd, 1.00, 1e-9);
  }
}

TEST_F(VatEntryTest, AnAmountTooLargeForItsFieldIsRefusedAndTheFormReadAgain) {
  // A freak rate: at -9.99 percent a gross of 99999.99 has a net of 111099.98,
  // which no N 8,2 field holds.
  d4pick_table(book_handles.options_table);
  ASSERT_EQ(d4find_number(1.0), 0);
  ASSERT_EQ(f4put_double(book_handles.options.vat[0], -9.99), 0);
  ASSERT_EQ(d4write_record(), 0);

  EXPECT_FALSE(run(gross_entry, "A" + gross_keys("1", "99999.99", "")));
  const std::string error_screen = screen_dump();
  EXPECT_NE(error_screen.find("Error Number:"), std::string::npos) << error_screen;
  EXPECT_NE(error_screen.find("NETRECD"), std::string::npos) << error_screen;

  // A key clears the error and the form is read again, from its first field:
  // typed again with a gross the field can take, the record is stored once.
  fresh_screen();
  EXPECT_TRUE(run(gross_entry, "A" + gross_keys("1", "99999.99", "") + " " +
                                   gross_keys("1", "117.50", "") + "X"));
  reopen();
  ASSERT_EQ(ledger_records(), 1);
  const Stored s = stored(1);
  EXPECT_NEAR(s.netrecd, 130.54, 1e-9);   // 117.50 x 100 / 90.01
  EXPECT_NEAR(s.vatrecd, -13.04, 1e-9);   // 117.50 x -9.99 / 90.01

  // Esc on the form read again abandons the record.
  fresh_screen();
  EXPECT_TRUE(run(gross_entry, "A" + gross_keys("1", "99999.99", "") + " \x1bX"));
  reopen();
  EXPECT_EQ(ledger_records(), 1);
}

}  // namespace
}  // namespace ledger_test
