/*
 * Turns the ledger's postings into a VAT return. The command checks its options before touching
 * the disk, then enters the books and streams each posting through the period test into totals by
 * VAT code. After the tables are closed the totals become boxes, printed as a table or as JSON.
 * Amounts stay in integer pence until they are printed, so no rounding builds up. The period test,
 * the totalling and the box filling work on plain values without the engine, and must run in that
 * order.
 */
#include "tools/books_vat_return.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "engine/d4.h"
#include "platform/cp437.h"
#include "tools/books_arguments.h"
#include "tools/books_session.h"

const char* const kVatReturnHelp =
    "usage: books vat-return DIR --periods A-B [--cash] [--json --period-key KEY [--finalised]]\n"
    "\n"
    "The nine boxes of the UK VAT return for the accounting periods A to B\n"
    "(1 to 12, A not after B) of the books in DIR.\n"
    "\n"
    "By invoice (the default) a posting counts in its accounting period, as in\n"
    "the VAT summary by invoice. With --cash it counts on the cash basis of the\n"
    "VAT summary by receipts and payments: a cashbook posting (account 99 or\n"
    "below) in its accounting period, a sales or purchase ledger posting\n"
    "(account 100 or above) in the period it was settled, its reconciliation\n"
    "period; a ledger posting not yet settled counts in no period.\n"
    "\n"
    "VAT codes 1 to 4 are purchases, 5 to 9 sales, 0 is outside the scope of VAT\n"
    "and in no box. Box 1 is the VAT received less the VAT paid of the sales\n"
    "codes, box 4 the VAT paid less the VAT received of the purchase codes;\n"
    "boxes 6 and 7 are the net amounts of the same postings, in whole pounds\n"
    "(pence dropped). The books keep no codes for trade with the EU: boxes 2, 8\n"
    "and 9 are 0. Box 5 is the difference of boxes 3 and 4, to pay or to reclaim.\n"
    "\n"
    "  --cash          the cash basis instead of invoices\n"
    "  --json          print the body of the VAT return submission of the tax\n"
    "                  authority's API instead of the table\n"
    "  --period-key KEY  the key of the obligation the return answers (--json)\n"
    "  --finalised     declare the return final (\"finalised\": true); without it\n"
    "                  the body says false, which the authority will not accept\n"
    "\n"
    "Exit status: 0 done, 1 the books could not be read, 2 bad usage.\n";

namespace {

constexpr int kFirstPeriod = 1, kLastPeriod = 12;

// Accepts a whole number and nothing after it: "3x", "" and a number too large for int all fail,
// leaving *period untouched. A minus sign does parse, so the range check in parse_periods has to
// catch it.
bool parse_period(std::string_view text, int* period) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  *period = value;
  return true;
}

// "A-B" or a single "A".
bool parse_periods(const std::string& text, int* from, int* to, std::string* error) {
  // The split is at the first dash, so "1--3" gives 1 and -3 and is refused by range, while "-3"
  // has an empty first half and is refused by form.
  const size_t dash = text.find('-');
  const std::string_view whole(text);
  const bool ok = dash == std::string::npos
                      ? parse_period(whole, from) && parse_period(whole, to)
                      : parse_period(whole.substr(0, dash), from) &&
                            parse_period(whole.substr(dash + 1), to);
  if (!ok) {
    *error = "--periods needs two periods as A-B, for example 1-3, not '" + text + "'";
    return false;
  }
  // Both ends are held to both limits before their order is compared, so "14-3" is reported as out
  // of range and not as back to front.
  if (*from < kFirstPeriod || *to > kLastPeriod || *from > kLastPeriod || *to < kFirstPeriod) {
    *error = "--periods " + text + ": the periods run from 1 to 12";
    return false;
  }
  if (*from > *to) {
    *error = "--periods " + text + ": the first period comes after the last";
    return false;
  }
  return true;
}

std::string money(long long pence) {
  char text[32];
  // The sign is printed separately because the division would lose it: -50 has 0 whole pounds and
  // must still give "-0.50".
  const long long whole = std::llabs(pence);
  std::snprintf(text, sizeof text, "%s%lld.%02lld", pence < 0 ? "-" : "", whole / 100,
                whole % 100);
  return text;
}

// Integer division drops the pence towards zero; the boxes passed here are already multiples of
// 100, so nothing more is lost.
std::string pounds(long long pence) { return std::to_string(pence / 100); }

std::string json_text(const std::string& text) {
  std::string out = "\"";
  // Read as unsigned, so the bytes of UTF-8 text, 0x80 and above, don't count as negative and get
  // escaped as control characters; they pass through unchanged.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// "Fenwick Joinery, VAT registration GB 284 1937 55" from the options
// record, or "" when the books have none.
std::string trader_line() {
  // The trader's name is only a heading, so a failure here gives "" and the return is still
  // printed. The catcher keeps engine errors off the session's stream until this function returns.
  EngineErrorCatcher quiet;
  if (d4open_table("OPTION2") < 0) return "";
  const int option = f4ref("OPTION"), name = f4ref("YOURN"), number = f4ref("VATNO");
  if (option < 0 || name < 0 || number < 0) return "";
  i4make_current(-1);
  // Records are numbered from 1. The first one whose OPTION is 1 settles the answer, even when its
  // name and number are both blank.
  for (long n = 1; n <= d4record_count(); ++n) {
    if (d4goto_record(n) < 0) return "";
    if (f4as_int(option) != 1) continue;
    auto trimmed = [](std::string text) {
      while (!text.empty() && text.back() == ' ') text.pop_back();
      while (!text.empty() && text.front() == ' ') text.erase(0, 1);
      return text;
    };
    std::string line = trimmed(f4as_text(name));
    const std::string vat_number = trimmed(f4as_text(number));
    // The comma appears only between two parts: a name alone stands as it is, and a number alone
    // starts with "VAT registration".
    if (!vat_number.empty()) line += (line.empty() ? "" : ", ") + ("VAT registration " + vat_number);
    return cp437_to_utf8(line);
  }
  return "";
}

void print_table(const vat_return_figures& f, vat_basis basis, int from, int to,
                 const std::string& trader, std::ostream& out) {
  if (!trader.empty()) out << trader << "\n";
  out << "VAT return for periods " << from << " to " << to << ", "
      << (basis == vat_basis::cash ? "cash basis (by receipts and payments)" : "by invoice")
      << "\n\n";
  // Box 5 carries no sign, so its label is what tells the reader whether the amount is to pay or
  // to reclaim.
  const struct {
    int box;
    const char* what;
    bool whole_pounds;
  } rows[] = {
      {1, "VAT due on sales and other outputs", false},
      {2, "VAT due on acquisitions from the EU", false},
      {3, "Total VAT due (boxes 1 and 2)", false},
      {4, "VAT reclaimed on purchases and other inputs", false},
      {5, f.to_reclaim ? "Net VAT to reclaim (boxes 3 and 4)" : "Net VAT to pay (boxes 3 and 4)",
       false},
      {6, "Total value of sales excluding VAT", true},
      {7, "Total value of purchases excluding VAT", true},
      {8, "Total value of goods supplied to the EU excluding VAT", true},
      {9, "Total acquisitions from the EU excluding VAT", true},
  };
  for (const auto& row : rows) {
    char line[128];
    const std::string amount = row.whole_pounds ? pounds(f.box[row.box]) : money(f.box[row.box]);
    // The widths line up the amounts; a label of more than 54 characters would push its amount out
    // of the column.
    std::snprintf(line, sizeof line, "Box %d  %-54s %14s\n", row.box, row.what, amount.c_str());
    out << line;
  }
}

// Amounts go out as bare JSON numbers, which is why money and pounds add no currency sign or
// thousands separator. The period key is the user's own text and so needs json_text.
void print_json(const vat_return_figures& f, const std::string& period_key, bool finalised,
                std::ostream& out) {
  out << "{\n"
      << "  \"periodKey\": " << json_text(period_key) << ",\n"
      << "  \"vatDueSales\": " << money(f.box[1]) << ",\n"
      << "  \"vatDueAcquisitions\": " << money(f.box[2]) << ",\n"
      << "  \"totalVatDue\": " << money(f.box[3]) << ",\n"
      << "  \"vatReclaimedCurrPeriod\": " << money(f.box[4]) << ",\n"
      << "  \"netVatDue\": " << money(f.box[5]) << ",\n"
      << "  \"totalValueSalesExVAT\": " << pounds(f.box[6]) << ",\n"
      << "  \"totalValuePurchasesExVAT\": " << pounds(f.box[7]) << ",\n"
      << "  \"totalValueGoodsSuppliedExVAT\": " << pounds(f.box[8]) << ",\n"
      << "  \"totalAcquisitionsExVAT\": " << pounds(f.box[9]) << ",\n"
      << "  \"finalised\": " << (finalised ? "true" : "false") << "\n"
      << "}\n";
}

}  // namespace

bool vat_period_passes(const posting_row& row, vat_basis basis, int from, int to) {
  // A posting on account 100 with period 2 and reconciled 4 passes periods 1-3 by invoice but 4-6
  // on the cash basis. One on account 99 is judged by its period either way. As the command never
  // lets `from` fall below 1, a reconciled value of 0 passes no range.
  const int period = basis == vat_basis::cash && row.account >= 100 ? row.reconciled : row.period;
  return period >= from && period <= to;
}

void vat_take(const posting_row& row, vat_return_figures* figures) {
  // The code is the index into ten totals, so anything outside 0 to 9 must stop here. Code 0 is
  // totalled, but vat_fill_boxes starts at 1 and leaves it out.
  if (row.vat_code < 0 || row.vat_code > 9) return;
  vat_code_totals& t = figures->codes[static_cast<size_t>(row.vat_code)];
  t.vat_received += row.vat_received;
  t.net_received += row.net_received;
  t.vat_paid += row.vat_paid;
  t.net_paid += row.net_paid;
}

void vat_fill_boxes(vat_return_figures* f) {
  long long output_vat = 0, input_vat = 0, sales = 0, purchases = 0;
  for (int code = 1; code <= 9; ++code) {
    const vat_code_totals& t = f->codes[static_cast<size_t>(code)];
    if (code <= 4) {
      // Money flowing the other way reduces the total, so refunds net off: 20.00 of VAT paid and
      // 5.00 received on purchase codes gives 15.00. The sales branch mirrors this, and either
      // result can be negative.
      input_vat += t.vat_paid - t.vat_received;
      purchases += t.net_paid - t.net_received;
    } else {
      output_vat += t.vat_received - t.vat_paid;
      sales += t.net_received - t.net_paid;
    }
  }
  auto& box = f->box;
  // Clearing first leaves boxes 2, 8 and 9 at nought and lets the function run again on the same
  // figures without adding up twice.
  box.fill(0);
  box[1] = output_vat;
  box[3] = box[1] + box[2];
  box[4] = input_vat;
  // With box 3 at 100.00 and box 4 at 130.00 this is true and box 5 becomes 30.00. Equal boxes
  // give false and a box 5 of nought. Box 3 must be set before this point.
  f->to_reclaim = box[4] > box[3];
  box[5] = std::llabs(box[3] - box[4]);
  // Pence are dropped from the total and not from each posting: 123456 becomes 123400, and -12345
  // becomes -12300, towards zero.
  box[6] = sales / 100 * 100;
  box[7] = purchases / 100 * 100;
}

int books_vat_return_command(const std::vector<std::string>& words, std::ostream& out,
                             std::ostream& err) {
  books_arguments args;
  std::string error;
  const books_option_spec spec{{"--cash", "--json", "--finalised"}, {"--periods", "--period-key"}};
  int from = 0, to = 0;
  bool ok = books_parse_arguments(words, spec, 1, 1, &args, &error);
  if (ok && !args.has("--periods")) {
    error = "--periods A-B is needed";
    ok = false;
  }
  // Each check runs only while ok still holds, so the error shown is the first one found and a
  // later check can't overwrite it.
  ok = ok && parse_periods(args.value("--periods"), &from, &to, &error);
  if (ok && args.has("--json") && !args.has("--period-key")) {
    error = "--json needs --period-key KEY, the key of the obligation the return answers";
    ok = false;
  }
  if (ok && !args.has("--json") && (args.has("--period-key") || args.has("--finalised"))) {
    error = "--period-key and --finalised go with --json";
    ok = false;
  }
  if (!ok) {
    err << "books vat-return: " << error << "\n" << kVatReturnHelp;
    return 2;
  }
  const vat_basis basis = args.has("--cash") ? vat_basis::cash : vat_basis::invoice;
  const std::string& dir = args.plain[0];
  vat_return_figures figures;
  std::string trader;
  {
    // Declared before the engine session so that it is destroyed after it: the tables are closed
    // while the books' directory is still current, on the early returns as well.
    WorkingDirectory here;
    if (!here.enter_folder(dir, &error)) {
      err << "books vat-return: " << error << "\n";
      return 1;
    }
    EngineSession engine;
    // The chain stops at the first failure. If the engine didn't start nothing has filled `error`,
    // which is why the message below picks its text by engine.ok.
    const bool read = engine.ok && books_open_tables({"PLAXON3"}, &error) &&
                      books_each_posting(
                          [&](const posting_row& row) {
                            if (vat_period_passes(row, basis, from, to)) vat_take(row, &figures);
                          },
                          &error);
    // Read after the postings, because it opens another table, and inside this block, because it
    // needs the running engine.
    if (read) trader = trader_line();
    if (!read) {
      err << "books vat-return: " << dir << ": "
          << (engine.ok ? error : "the data engine did not start") << "\n";
      return 1;
    }
  }
  // Reached only when every posting was read, so a failed read prints no partial return to `out`.
  vat_fill_boxes(&figures);
  if (args.has("--json")) {
    print_json(figures, args.value("--period-key"), args.has("--finalised"), out);
  } else {
    print_table(figures, basis, from, to, trader, out);
  }
  return 0;
}
