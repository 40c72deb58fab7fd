/*
 * Turns each ledger posting into a balanced plain-text transaction. The command opens the output
 * first, then enters the books' folder, reads the names and walks the postings. Each row gets its
 * labels from a cache and is appended to a memory buffer that is emptied in large pieces. With -o
 * the pieces go to a temporary file that takes the target's name only after the whole ledger has
 * been read and written; standard output receives them as they come. Amounts are whole pence
 * throughout, so the sums are exact.
 */
#include "tools/books_journal.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>

#include "platform/cp437.h"
#include "tools/books_arguments.h"
#include "tools/books_output_file.h"
#include "tools/books_session.h"

const char* const kJournalHelp =
    "usage: books journal DIR [-o FILE]\n"
    "\n"
    "Writes the ledger of the books in DIR as a plain-text journal that hledger\n"
    "and ledger-cli read (to standard output, or to FILE, which is written whole\n"
    "or not at all). One transaction per posting, in record order: dated, and\n"
    "described by its reference and details, with its period, VAT code and\n"
    "reconciliation period as tags. Each balances three kinds of account:\n"
    "\n"
    "  Cashbook:N, Sales ledger:N, Purchase ledger:N NAME\n"
    "          the account posted (1-99, 100-499, 500-999), named from the\n"
    "          names table: net received + VAT received - net paid - VAT paid\n"
    "  Nominal:N NAME   the nominal code: net paid - net received\n"
    "  VAT:Paid:Code N, VAT:Received:Code N\n"
    "          the VAT paid, and less the VAT received\n"
    "\n"
    "so that `hledger -f FILE balance` gives the account balances and the trial\n"
    "balance's figures. Amounts are in pounds (the commodity £). Records marked\n"
    "for deletion count, as they do in the reports until a pack, and carry the\n"
    "tag deleted:. A posting without a valid date is dated 1900-01-01 and\n"
    "tagged undated:.\n"
    "\n"
    "Exit status: 0 done, 1 the books could not be read or FILE not written,\n"
    "2 bad usage.\n";

namespace {

constexpr int kAmountColumn = 56;  // the amounts end here

// Text of the books (code page 437) made safe for a journal: UTF-8, one
// blank between words, no comment or tag marks, no account separators.
std::string clean(const std::string& text, bool for_account) {
  std::string bytes;
  for (char c : text) {
    if (c == ';') c = ',';
    if (for_account && c == ':') c = '-';
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (c == ' ' && (bytes.empty() || bytes.back() == ' ')) continue;
    bytes += c;
  }
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  return cp437_to_utf8(bytes);
}

size_t characters(const std::string& utf8) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the two-byte
  // pound sign counts as one column.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

void append_number(std::string* out, long long value) {
  char digits[24];
  int n = 0;
  // Negating in unsigned arithmetic also holds for the lowest long long, whose positive value a
  // long long cannot represent.
  unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                   : static_cast<unsigned long long>(value);
  // Digits come out lowest first and are appended in reverse. The do loop runs at least once, so 0
  // gives "0" and not an empty string.
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (value < 0) out->push_back('-');
  while (n > 0) out->push_back(digits[--n]);
}

// "    ACCOUNT        £-12.34" with the amount ending at kAmountColumn.
void append_line(std::string* out, const std::string& account, long long pence) {
  out->append("    ");
  out->append(account);
  const long long whole = std::llabs(pence);
  std::string amount;
  if (pence < 0) amount.push_back('-');
  amount.append("\xC2\xA3");  // £
  append_number(&amount, whole / 100);
  amount.push_back('.');
  amount.push_back(static_cast<char>('0' + whole % 100 / 10));
  amount.push_back(static_cast<char>('0' + whole % 10));
  const size_t used = 4 + characters(account) + characters(amount);
  // At least two blanks must part account and amount, or the amount would be read as part of the
  // account name. "Nominal:20" with -£12.34 uses 4 + 10 + 7 = 21 columns and gets 35 blanks,
  // ending at 56; a label too long for that gets two blanks and pushes its amount to the right.
  const size_t pad = used + 2 <= kAmountColumn ? kAmountColumn - used : 2;
  out->append(pad, ' ');
  out->append(amount);
  out->push_back('\n');
}

// Checks the calendar as well as the form: 20240229 passes, while 19000229 fails because 1900
// divides by 100 but not by 400.
bool valid_date(const std::string& d) {
  if (d.size() != 8) return false;
  for (char c : d) {
    if (c < '0' || c > '9') return false;
  }
  const int year = std::atoi(d.substr(0, 4).c_str());
  const int month = std::atoi(d.substr(4, 2).c_str());
  const int day = std::atoi(d.substr(6, 2).c_str());
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string label(const char* band, int number, const std::map<int, std::string>& names) {
  std::string text = std::string(band) + ":" + std::to_string(number);
  const auto found = names.find(number);
  // Number 0 stays unnamed even if the map has an entry for it. A name that cleans down to nothing
  // adds no trailing blank.
  if (number != 0 && found != names.end()) {
    const std::string name = clean(found->second, true);
    if (!name.empty()) text += " " + name;
  }
  return text;
}

// The journal's labels for every number a field can hold (-99 to 999),
// made once.
class Labels {
 public:
  // Keeps a reference to the names, which must outlive this object.
  explicit Labels(const book_names& names) : names_(names) {}
  const std::string& account(int n) { return get(&accounts_, &spare_account_, n, true); }
  const std::string& nominal(int n) { return get(&nominals_, &spare_nominal_, n, false); }

 private:
  static constexpr int kLowest = -99, kHighest = 999;
  const std::string& get(std::vector<std::string>* cache, std::string* spare, int n,
                         bool account) {
    // A number outside the range is built afresh in the spare string, so the reference returned
    // lasts only until the next such call of the same kind. Accounts and nominals have a spare
    // each, so one label of each can be held at once.
    if (n < kLowest || n > kHighest) {
      *spare = account ? journal_account_label(n, names_) : journal_nominal_label(n, names_);
      return *spare;
    }
    // Sized once, on first use, to 1099 slots, so references to slots stay good. Number -99 is
    // slot 0, 0 is slot 99 and 999 is slot 1098.
    if (cache->empty()) cache->resize(kHighest - kLowest + 1);
    std::string& slot = (*cache)[static_cast<size_t>(n - kLowest)];
    // Empty means not made yet; a finished label holds at least its band and number.
    if (slot.empty()) {
      slot = account ? journal_account_label(n, names_) : journal_nominal_label(n, names_);
    }
    return slot;
  }
  const book_names& names_;
  std::vector<std::string> accounts_, nominals_;
  std::string spare_account_, spare_nominal_;
};

}  // namespace

std::string journal_account_label(int account, const book_names& names) {
  // Only the upper bounds are tested, so 0 and negative numbers fall under Cashbook and anything
  // from 500 up under Purchase ledger.
  const char* band = account <= 99 ? "Cashbook" : account <= 499 ? "Sales ledger" : "Purchase ledger";
  return label(band, account, names.accounts);
}

std::string journal_nominal_label(int nominal, const book_names& names) {
  return label("Nominal", nominal, names.nominals);
}

void journal_append_posting(const posting_row& row, const std::string& account_label,
                            const std::string& nominal_label, std::string* out) {
  const bool dated = valid_date(row.date);
  if (dated) {
    out->append(row.date, 0, 4);
    out->push_back('-');
    out->append(row.date, 4, 2);
    out->push_back('-');
    out->append(row.date, 6, 2);
  } else {
    out->append("1900-01-01");
  }
  std::string description = clean(row.reference, false);
  const std::string details = clean(row.details, false);
  if (!details.empty()) description += (description.empty() ? "" : " ") + details;
  // A posting with neither reference nor details is described by its record number, so the
  // description is not left blank.
  if (description.empty()) description = "record " + std::to_string(row.record);
  out->push_back(' ');
  out->append(description);
  out->append("  ; period:");
  append_number(out, row.period);
  out->append(", vat:");
  append_number(out, row.vat_code);
  out->append(", reconciled:");
  append_number(out, row.reconciled);
  out->append(", record:");
  append_number(out, row.record);
  if (row.deleted) out->append(", deleted:");
  // The tag carries the date field's own text, since the 1900-01-01 on the transaction no longer
  // shows it.
  if (!dated) out->append(", undated:" + clean(row.date, false));
  out->push_back('\n');

  // The lines sum to zero by construction. Net paid 10000 and VAT paid 2000 give -12000 on the
  // account, 10000 on the nominal and 2000 on VAT:Paid. The nominal and VAT lines are left out
  // when nil, which cannot upset the sum; the account line is written even when nil.
  const long long balance = row.net_received + row.vat_received - row.net_paid - row.vat_paid;
  append_line(out, account_label, balance);
  const long long nominal = row.net_paid - row.net_received;
  if (nominal != 0) append_line(out, nominal_label, nominal);
  if (row.vat_paid != 0 || row.vat_received != 0) {
    const std::string code = std::to_string(row.vat_code);
    if (row.vat_paid != 0) append_line(out, "VAT:Paid:Code " + code, row.vat_paid);
    if (row.vat_received != 0) append_line(out, "VAT:Received:Code " + code, -row.vat_received);
  }
  out->push_back('\n');
}

int books_journal_command(const std::vector<std::string>& words, std::ostream& out,
                          std::ostream& err) {
  books_arguments args;
  std::string error;
  if (!books_parse_arguments(words, {{}, {"-o"}}, 1, 1, &args, &error)) {
    err << "books journal: " << error << "\n" << kJournalHelp;
    return 2;
  }
  const std::string& dir = args.plain[0];
  OutputFile file;
  if (args.has("-o")) {
    // Made absolute before the books' folder is entered, so that a relative -o path keeps meaning
    // the folder the command was started in.
    const std::string target = std::filesystem::absolute(args.value("-o")).string();
    if (!file.open(target, &error)) {
      err << "books journal: " << error << "\n";
      return 1;
    }
  }
  constexpr size_t kFlushAt = size_t(1) << 20;
  std::string buffer;
  // The room beyond the flush mark takes the posting that crosses it, as the size is tested only
  // after a whole transaction has been appended.
  buffer.reserve(kFlushAt + 4096);
  bool written = true;
  auto flush = [&] {
    if (args.has("-o")) {
      // After one failed write the later pieces are skipped, and the failure is reported once the
      // ledger has been read.
      written = written && file.write(buffer, &error);
    } else {
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    }
    buffer.clear();
  };
  {
    WorkingDirectory here;
    if (!here.enter_folder(dir, &error)) {
      err << "books journal: " << error << "\n";
      return 1;
    }
    EngineSession engine;
    book_names names;
    bool read = engine.ok && books_open_tables({"PLAXON3", "NAMES2"}, &error) &&
                books_read_names(&names, &error);
    if (read) {
      Labels labels(names);
      buffer.append("; The ledger of ").append(std::filesystem::current_path().string());
      buffer.append(", one transaction per posting.\n\n");
      read = books_each_posting(
          [&](const posting_row& row) {
            journal_append_posting(row, labels.account(row.account), labels.nominal(row.nominal),
                                   &buffer);
            if (buffer.size() >= kFlushAt) flush();
          },
          &error);
    }
    // Returning here without a commit lets the file's destructor remove the temporary, so an
    // earlier journal at the target stays. Pieces already sent to standard output cannot be taken
    // back.
    if (!read) {
      err << "books journal: " << dir << ": "
          << (engine.ok ? error : "the data engine did not start") << "\n";
      return 1;
    }
  }
  // Writes the last, partly filled buffer; commit must come after it.
  flush();
  if (args.has("-o") && !(written && file.commit(&error))) {
    err << "books journal: " << error << "\n";
    return 1;
  }
  if (!args.has("-o") && !out.flush()) {
    err << "books journal: the journal could not be written\n";
    return 1;
  }
  return 0;
}
