/*
 * Replays the stream onto lines as a print head would, gathers the lines into pages, and in a
 * second pass finds where reports begin from the headings on those pages. Each line loses its
 * trailing blanks as it ends, and the tests for blank lines and empty pages rely on that.
 */
#include "tools/books_printer_pages.h"

#include <algorithm>

namespace {

constexpr char kFormFeed = '\x0c';
constexpr size_t kTabStop = 8;
constexpr size_t kSectionHeadingLines = 12;

void cut_blanks(std::string* line) {
  while (!line->empty() && line->back() == ' ') line->pop_back();
}

bool prints_something(const printed_page& page) {
  return std::any_of(page.lines.begin(), page.lines.end(),
                     [](const std::string& line) { return !line.empty(); });
}

std::string_view without_leading_blanks(std::string_view line) {
  const size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

enum class opening { none, report, statement, history };

opening page_opening(const printed_page& page) {
  static const char* const kReportHeadings[] = {
      "Date & Time ",     "VAT Analysis",          "VAT Summary",
      "Transactions Summary Under Reference code.", "Names Under Name Order.",
      "Names Under Number Order."};
  size_t seen = 0;
  bool first = true;
  for (const std::string& line : page.lines) {
    // Blank lines count towards the twelve as well, because the count comes before they are
    // skipped.
    if (seen++ == kSectionHeadingLines) break;
    const std::string_view text = without_leading_blanks(line);
    if (text.empty()) continue;
    // Only the first printed line can be a report heading. If it is none, it still goes on to the
    // "Date " test below, since a statement's date line may itself come first.
    if (first) {
      for (const char* heading : kReportHeadings) {
        if (text.starts_with(heading)) return opening::report;
      }
      first = false;
    }
    if (text.starts_with("Date ")) {
      if (text.find("Statement of Account") != std::string_view::npos) return opening::statement;
      if (text.find("Account History") != std::string_view::npos) return opening::history;
    }
  }
  return opening::none;
}

}  // namespace

size_t printed_page::width() const {
  size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  return widest;
}

std::vector<printed_page> printer_pages(std::string_view stream) {
  std::vector<printed_page> pages;
  printed_page page;
  std::string line;
  size_t column = 0;
  bool line_open = false;  // something has been placed since the last line end
  auto end_line = [&] {
    cut_blanks(&line);
    page.lines.push_back(std::move(line));
    line.clear();
    column = 0;
    line_open = false;
  };
  auto end_page = [&] {
    if (line_open || !line.empty()) end_line();
    while (!page.lines.empty() && page.lines.back().empty()) page.lines.pop_back();
    // A form feed with nothing before it still yields a page, one without lines, so the pages keep
    // step with the form feeds.
    pages.push_back(std::move(page));
    page = printed_page();
  };
  for (size_t i = 0; i < stream.size(); ++i) {
    const char c = stream[i];
    if (c == kFormFeed) {
      end_page();
    } else if (c == '\n') {
      end_line();
    } else if (c == '\r') {
      if (i + 1 < stream.size() && stream[i + 1] == '\n') continue;  // CR LF: one line end
      // The text stays and is overwritten from column 0, by blanks too: "ABC", CR, " X" leaves "
      // XC".
      column = 0;
    } else if (c == '\t') {
      // Moves on by at least one column: 3 goes to 8, and 8 to 16. No blanks are stored yet; the
      // next printing character pads the gap.
      column = (column / kTabStop + 1) * kTabStop;
      line_open = true;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      continue;
    } else {
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column++] = c;
      line_open = true;
    }
  }
  // What follows the last form feed is a page only if it prints something.
  if (line_open || !line.empty()) end_line();
  if (prints_something(page)) end_page();
  return pages;
}

std::vector<size_t> printer_report_starts(const std::vector<printed_page>& pages) {
  std::vector<size_t> starts;
  opening running = opening::none;
  for (size_t i = 0; i < pages.size(); ++i) {
    const opening kind = page_opening(pages[i]);
    // After the first page, one with no known opening leaves running as it is, so an unheaded page
    // between two statements does not split their run. Statement, statement, history gives starts
    // 0 and 2.
    const bool opens = i == 0 || kind == opening::report ||
                       ((kind == opening::statement || kind == opening::history) && kind != running);
    if (opens) {
      starts.push_back(i);
      running = kind;
    }
  }
  return starts;
}
