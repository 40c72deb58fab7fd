// Small books for the report tests: a few postings and names written into
// scratch books, the report settings put into the options record, and a
// report run from its menu action with scripted keys, its console stream
// (handle 1) and its printer spool (PRINTER.PRN) caught.
//
// Expected outputs are text files in tests/reports/expected/: each line of
// the file is one line of the report, ended on the stream by "\r\n"; the
// file's own last line end is not part of the stream; form feeds are the
// form feed character itself. Trailing blanks count.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "ledger/report_texts.h"
#include "platform/dos_handles.h"
#include "platform/scripted_console.h"
#include "reports/report_frame.h"
#include "tests/ledger/ledger_fixture.h"

namespace report_test {

using ledger_test::LedgerTest;

// One ledger record. Dates are CCYYMMDD ("" for none).
struct Posting {
  const char* reference;
  int account;
  const char* date;
  int period;
  const char* details;
  int vat_code;
  double net_received, vat_received, net_paid, vat_paid;
  int nominal;
  int reconciled;  // BANK_REC: 0 open, else the reconciliation period
};

// One names record.
struct Name {
  const char* name;
  int account;
  int nominal;
  std::array<const char*, 4> address{"", "", "", ""};
};

// The report settings of the options record.
struct Settings {
  int from_account = 0, to_account = 999, from_period = 0, to_period = 99;
  int page = 23, pause = 0, report_type = 0, print_address = 0;
  const char* your_name = "";
  std::array<const char*, 4> address{"", "", "", ""};
};

// What a report left: whether it ran to its end before the keys ran out,
// the bytes on handle 1 and in PRINTER.PRN.
struct ReportRun {
  bool finished = false;
  std::string screen;
  std::string printer;
};

// Keys that leave the report settings screen unchanged.
inline constexpr std::string_view kLeaveSettings = "X";

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An expected stream from tests/reports/expected/`name`.
inline std::string expected_stream(const std::string& name) {
  const std::string text =
      read_file(std::string(PLAXON_SOURCE_DIR) + "/tests/reports/expected/" + name);
  EXPECT_FALSE(text.empty()) << "no expected output " << name;
  std::string out;
  const size_t end = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') out += '\r';
    out += text[i];
  }
  return out;
}

// A stream shown line by line, for failure messages.
inline std::string readable(std::string_view stream) {
  std::string out;
  for (char c : stream) {
    if (c == '\r') continue;
    if (c == '\f') out += "<FF>";
    out += c == '\n' ? "|\n" : std::string(1, c);
  }
  return out;
}

inline void add_postings(std::initializer_list<Posting> postings) {
  const BookHandles& h = book_handles;
  d4pick_table(h.ledger_table);
  for (const Posting& p : postings) {
    d4blank_record();
    f4put_text(h.cashref2, p.reference);
    f4put_int(h.acc_no, p.account);
    f4put_text(h.date, p.date);
    f4put_int(h.period, p.period);
    f4put_text(h.details, p.details);
    f4put_int(h.vat_code, p.vat_code);
    f4put_double(h.netrecd, p.net_received);
    f4put_double(h.vatrecd, p.vat_received);
    f4put_double(h.netpaid, p.net_paid);
    f4put_double(h.vatpaid, p.vat_paid);
    f4put_int(h.nl_no, p.nominal);
    f4put_int(h.bank_rec, p.reconciled);
    ASSERT_EQ(d4add_record(), 0) << p.reference;
  }
}

inline void add_names(std::initializer_list<Name> names) {
  const BookHandles& h = book_handles;
  d4pick_table(h.names_table);
  for (const Name& n : names) {
    d4blank_record();
    f4put_text(h.allnames, n.name);
    f4put_int(h.account, n.account);
    f4put_int(h.nominal_no, n.nominal);
    const int lines[] = {h.nadd1, h.nadd2, h.nadd3, h.nadd4};
    for (size_t i = 0; i < 4; ++i) f4put_text(lines[i], n.address[i]);
    ASSERT_EQ(d4add_record(), 0) << n.name;
  }
}

inline void set_options(const Settings& s) {
  const OptionsFieldHandles& f = book_handles.options;
  d4pick_table(book_handles.options_table);
  i4make_current(book_handles.opt2);
  ASSERT_EQ(d4find_number(1.0), 0);
  const int numbers[] = {s.from_account, s.to_account, s.from_period, s.to_period, s.page};
  for (size_t i = 0; i < f.report_numbers.size(); ++i)
    ASSERT_EQ(f4put_int(f.report_numbers[i], numbers[i]), 0);
  f4put_int(f.pause, s.pause);
  f4put_int(f.reptype, s.report_type);
  f4put_int(f.pradd, s.print_address);
  f4put_text(f.yourn, s.your_name);
  for (size_t i = 0; i < f.address.size(); ++i) f4put_text(f.address[i], s.address[i]);
  ASSERT_EQ(d4write_record(), 0);
}

// Runs a report action as its menu item does, with kLeaveSettings and then
// `keys` typed; the printer spool is read back (and removed) afterwards.
inline ReportRun run_report_keys(void (*action)(), std::string_view keys) {
  ReportRun r;
  script_start();
  script_type(std::string(kLeaveSettings) + std::string(keys));
  try {
    action();
    r.finished = true;
  } catch (const ScriptEnded&) {
  }
  r.screen = script_stdout();
  dos_close_printer();
  r.printer = read_file("PRINTER.PRN");
  std::error_code ec;
  std::filesystem::remove("PRINTER.PRN", ec);
  return r;
}

class ReportTest : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    use_ledger_report_texts();
    report_state = ReportState{};
  }
};

// Runs a report with these settings and keys: it runs to its end, every key
// is read, and the console stream and the printer spool are as expected.
inline void expect_report(void (*action)(), const Settings& settings, std::string_view keys,
                          const std::string& screen, const std::string& printer) {
  set_options(settings);
  const ReportRun r = run_report_keys(action, keys);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(script_keys_left(), 0);
  EXPECT_EQ(r.screen, screen) << "expected:\n" << readable(screen) << "\nactual:\n" << readable(r.screen);
  EXPECT_EQ(r.printer, printer) << "expected:\n" << readable(printer) << "\nactual:\n"
                                << readable(r.printer);
}

}  // namespace report_test
