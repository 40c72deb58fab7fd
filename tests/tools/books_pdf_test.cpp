// books pdf: the printer stream read into pages, the reports found in it,
// and the PDF read back by poppler (pdfinfo for the pages and their size,
// pdftotext for every printed line).
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/cp437.h"
#include "tests/tools/books_fixture.h"
#include "tools/books_printer_pages.h"

namespace {

using namespace books_test;

// Tests the way from printer stream to PDF in two stages. The PrinterPages tests call
// printer_pages and printer_report_starts directly on small cases. The BooksPdf tests build a
// spool with report and statement, run books pdf on it, and read the result back with pdf_pages
// and page_text. The same spool also goes through printer_pages, and expect_same_lines compares
// those pages with the text found in the PDF. That comparison leans on printer_pages being right,
// which the first test checks on its own.
TEST(PrinterPages, StreamIsReadAsAPrinterWould) {
  // Some literals are split in two because a hex escape takes in every hex digit after it: \x0c
  // followed directly by b would be read as one escape. In the last case the tab moves from column
  // 1 to column 8, so seven spaces stand between a and b.
  const struct {
    const char* stream;
    std::vector<std::vector<std::string>> pages;
  } cases[] = {
      {"", {}},
      {"\r\n\r\n", {}},                                       // nothing printed
      {"a\r\nb\r\n\x0c", {{"a", "b"}}},                       // the closing form feed ends it
      {"a\x0c\x0c" "b", {{"a"}, {}, {"b"}}},                  // a blank sheet between
      {"\r\n   x  \r\n\r\n\x0c", {{"", "   x"}}},             // blanks cut at the ends
      {"one\ntwo\n", {{"one", "two"}}},                       // a lone LF ends a line
      {"abcdef\rXY\r\n", {{"XYcdef"}}},                       // a lone CR overprints
      {"a\tb\x07" "c\x1b", {{"a       bc"}}},                 // a tab; other controls print nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.stream)));
    const std::vector<printed_page> pages = printer_pages(c.stream);
    ASSERT_EQ(pages.size(), c.pages.size());
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i].lines, c.pages[i]);
  }
}

printed_page page_of(std::vector<std::string> lines) { return printed_page{std::move(lines)}; }

TEST(PrinterPages, ReportsBeginWhereAPageOpensOne) {
  const printed_page dated = page_of({"", " Date & Time 25/12/26 10:00:00", " Joinery"});
  const printed_page vat = page_of({"", std::string(40, ' ') + " VAT Analysis"});
  // Has no heading of its own, so it belongs to the report before it, or to a first report if
  // nothing comes before.
  const printed_page more = page_of({" 1 SI0001 01/04/26  1 Garden gate"});
  const printed_page statement =
      page_of({"", "                              Joinery", "", "", "", "", "",
               " Date        25/12/26  Statement of Account"});
  const printed_page history = page_of({".", "", " Date        25/12/26   Account History   "});
  // The starts are page indexes from 0. In the second case the pages with headings are 0, 2 and 4,
  // and the plain pages between them start nothing. Statements in a row count as one report, even
  // with a plain page among them, until a page of another kind opens the next.
  const struct {
    const char* what;
    std::vector<printed_page> pages;
    std::vector<size_t> starts;
  } cases[] = {
      {"one report of three pages", {dated, more, more}, {0}},
      {"three reports", {dated, more, vat, more, dated}, {0, 2, 4}},
      {"whatever comes first", {more, more, vat}, {0, 2}},
      {"a run of statements is one report", {dated, statement, more, statement, statement}, {0, 1}},
      {"histories after statements", {statement, statement, history, history, vat}, {0, 2, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printer_report_starts(c.pages), c.starts) << c.what;
  }
}

// A report of `pages` pages whose lines reach `width` columns, each page
// ending with a form feed.
std::string report(const std::string& heading, int pages, size_t width) {
  std::string stream;
  for (int p = 0; p < pages; ++p) {
    // Only the first page carries the heading, so the later ones read as its continuation.
    if (p == 0) stream += "\r\n" + heading + "\r\n";
    for (int line = 0; line < 50; ++line) {
      std::string text = " " + std::to_string(p + 1) + "/" + std::to_string(line) + " INV" +
                         std::to_string(line) + "  Garden gate    12.50  \x9c" "3.40";
      // Pads one line on each page to exactly `width` columns, which makes the page a wide or a
      // narrow one. On page 1 the text is 38 characters, so at width 80 it gets 37 spaces and the
      // 5 of the figure. The width must leave room for both, as the subtraction is unsigned.
      if (line == 7) text += std::string(width - text.size() - 5, ' ') + "99.99";
      // Characters beyond ASCII, to show that CP437 comes through the PDF as the right UTF-8.
      if (line == 9) text = "  \xc9\xcd\xcd\xbb \xb3 \xb0\xb1\xb2 \xe1";  // box drawing, shades, beta
      stream += text + "\r\n";
    }
    stream += "\x0c";
  }
  return stream;
}

// One page with the same layout as the statement page above, its heading on the eighth line, so
// that several in a row make a single report.
std::string statement(const char* account) {
  return "\r\n" + std::string(30, ' ') + "Fenwick Joinery\r\n\r\n\r\n\r\n\r\n\r\n"
         " Date        25/12/26  Statement of Account\r\n " + account +
         "  Teme Valley Inn\r\n 01 APR 26 105 SI0001   1 Garden gate     0      738.26\r\n\x0c";
}

// Size of a page in points, as pdfinfo gives it.
struct PdfPage {
  double width = 0, height = 0;
};

std::vector<PdfPage> pdf_pages(const std::string& pdf) {
  // With a range of pages pdfinfo prints a size line for each page in it instead of a single one
  // for the document.
  const auto info = run_program({"/usr/bin/pdfinfo", "-f", "1", "-l", "9999", pdf});
  std::vector<PdfPage> pages;
  std::istringstream lines(info.out);
  std::string line;
  while (std::getline(lines, line)) {
    // Keeps lines such as "Page 1 size: 595.28 x 841.89 pts" and passes over the "Pages:" count
    // and the rotation lines.
    if (!line.starts_with("Page ") || line.find(" size:") == std::string::npos) continue;
    PdfPage page;
    std::sscanf(line.c_str() + line.find("size:") + 5, "%lf x %lf", &page.width, &page.height);
    pages.push_back(page);
  }
  return pages;
}

// The page's text as pdftotext lays it out, each column of the page one
// character: 80 or 121 columns of text and six of margin either side spread
// evenly across the page.
std::vector<std::string> page_text(const std::string& pdf, int page, const PdfPage& size) {
  // A page wider than it is high is taken to hold 121 columns, otherwise 80, with 12 more for the
  // two margins. A4 upright gives 595.28 / 92 = 6.47 points a column, and on its side 841.89 / 133
  // = 6.33.
  const double pitch = size.width / ((size.width > size.height ? 121 : 80) + 12);
  char fixed[32];
  std::snprintf(fixed, sizeof fixed, "%.4f", pitch);
  const std::string n = std::to_string(page);
  const auto text = run_program({"/usr/bin/pdftotext", "-layout", "-fixed", fixed, "-f", n, "-l",
                                 n, pdf, "-"});
  std::vector<std::string> lines;
  std::istringstream in(text.out);
  std::string line;
  while (std::getline(in, line)) {
    // pdftotext ends a page with a form feed, which would otherwise count as a line of text.
    if (!line.empty() && line[0] == '\x0c') line.erase(0, 1);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Blank lines are dropped here and in expect_same_lines, so the order of the lines is compared
    // but not the space between them.
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Every printed line of the page, in order, in the same columns (less the
// margin, the same for every line).
void expect_same_lines(const std::vector<std::string>& pdf, const printed_page& page) {
  std::vector<std::string> printed;
  for (const std::string& line : page.lines) {
    // The spool is in CP437 and pdftotext writes UTF-8, so the printed side is converted before
    // the two are compared.
    if (!line.empty()) printed.push_back(cp437_to_utf8(line));
  }
  // Must come before the loop, which uses one index for both lists; the check after it makes the
  // first line safe to read.
  ASSERT_EQ(pdf.size(), printed.size());
  ASSERT_FALSE(printed.empty());
  // The margin is measured on the first line and then required of every other, so a line shifted
  // by even one column fails.
  const size_t margin = pdf[0].find_first_not_of(' ') - printed[0].find_first_not_of(' ');
  for (size_t i = 0; i < printed.size(); ++i) {
    EXPECT_EQ(pdf[i], std::string(margin, ' ') + printed[i]) << "line " << i;
  }
}

TEST(BooksPdf, EveryPrintedLineComesBackOnItsPage) {
  ScratchDir scratch;
  // Seven pages in all: three of 80 columns, two of 121, and two statements of one page each.
  const std::string spool = report(" Date & Time 25/12/26 10:00:00", 3, 80) +
                            report(" Date & Time 25/12/26 10:05:00 Nominal Ledger Analysis", 2, 121) +
                            statement("101") + statement("105");
  std::ofstream(scratch / "PRINTER.PRN", std::ios::binary) << spool;
  // Without -o the PDF takes the spool's name with the ending .pdf, in the same folder.
  const auto run = run_books({"pdf", (scratch / "PRINTER.PRN").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string pdf = (scratch / "PRINTER.pdf").string();
  const std::vector<PdfPage> sizes = pdf_pages(pdf);
  ASSERT_EQ(sizes.size(), 7u);  // one for each form feed
  const std::vector<printed_page> pages = printer_pages(spool);
  for (size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    // Indexes 3 and 4 are the two pages of the 121-column report, which are expected on their
    // side.
    const bool wide = i == 3 || i == 4;
    EXPECT_NEAR(sizes[i].width, wide ? 841.89 : 595.28, 0.1);  // A4
    EXPECT_NEAR(sizes[i].height, wide ? 595.28 : 841.89, 0.1);
    expect_same_lines(page_text(pdf, static_cast<int>(i + 1), sizes[i]), pages[i]);
  }
}

TEST(BooksPdf, LastTakesTheLastReportAndLetterPaperIsLetter) {
  ScratchDir scratch;
  const std::string spool = report(" Date & Time 25/12/26 10:00:00", 2, 80) + statement("101") +
                            statement("102") + statement("103");
  std::ofstream(scratch / "PRINTER.PRN", std::ios::binary) << spool;
  const std::string out = (scratch / "statements.pdf").string();
  // The command below names no spool, so PRINTER.PRN is looked for in the current folder.
  InDirectory here(scratch.path());
  const auto run = run_books({"pdf", "--last", "--paper", "letter", "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<PdfPage> sizes = pdf_pages(out);
  ASSERT_EQ(sizes.size(), 3u);
  const std::vector<printed_page> pages = printer_pages(spool);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(sizes[i].width, 612, 0.1);
    EXPECT_NEAR(sizes[i].height, 792, 0.1);
    // The first report fills pages 0 and 1 of the spool, so the three statements, which count as
    // one last report, begin at page 2.
    expect_same_lines(page_text(out, i + 1, sizes[i]), pages[2 + i]);
  }
}

TEST(BooksPdf, NothingToPrintIsRefusedAndLeavesNoFile) {
  ScratchDir scratch;
  std::ofstream(scratch / "empty.prn");
  // Holds a line end but nothing printed, and is to be refused just like the file of no bytes.
  std::ofstream(scratch / "PRINTER.PRN") << "\r\n";
  // Status 1 is for a spool that is missing or has nothing in it, status 2 for a command line that
  // makes no sense, such as an output that is also the input.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"pdf", (scratch / "missing.prn").string(), "-o", (scratch / "a.pdf").string()}, 1,
       "no such file"},
      {{"pdf", (scratch / "empty.prn").string(), "-o", (scratch / "a.pdf").string()}, 1,
       "is empty"},
      {{"pdf", (scratch / "PRINTER.PRN").string()}, 1, "is empty"},
      {{"pdf", "--paper", "a5"}, 2, "--paper is a4 or letter"},
      {{"pdf", "a.prn", "b.prn"}, 2, "too many words"},
      {{"pdf", (scratch / "PRINTER.PRN").string(), "-o", (scratch / "PRINTER.PRN").string()}, 2,
       "would be written over"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const auto run = run_books(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // The two inputs and nothing else; the listing is sorted by byte, which puts capitals first.
  EXPECT_EQ(folder_listing(scratch.path()), (std::vector<std::string>{"PRINTER.PRN", "empty.prn"}));
}

// A report printed without page breaks (an account history with no pause)
// is one long printed page: it goes on over as many sheets as it needs, every
// line on one of them in order, and the count said is the sheets'.
TEST(BooksPdf, APageTooLongForOneSheetGoesOnOverMore) {
  const struct {
    size_t width, lines;
    bool one_sheet;
  } cases[] = {
      // Pages of 60 lines, and double-spaced ones of twice that, fit a sheet.
      {80, 60, true}, {80, 200, true}, {80, 430, false},
      {121, 60, true}, {121, 140, true}, {121, 300, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " columns, " + std::to_string(c.lines) + " lines");
    ScratchDir scratch;
    std::string spool = "\r\n Date & Time 25/12/26 10:00:00\r\n";
    std::vector<std::string> printed;
    for (size_t i = 0; i < c.lines; ++i) {
      std::string text = " " + std::to_string(i) + " INV" + std::to_string(i) + "  Garden gate";
      // One line filled out to the full width decides which way round the paper goes; all the
      // others are short.
      if (i == 3) text += std::string(c.width - text.size() - 5, ' ') + "99.99";
      spool += text + "\r\n";
    }
    spool += "\x0c";
    const std::vector<printed_page> pages = printer_pages(spool);
    // The only form feed is at the end, so however many lines there are, the printer sees a single
    // page.
    ASSERT_EQ(pages.size(), 1u);
    for (const std::string& line : pages[0].lines) {
      if (!line.empty()) printed.push_back(line);
    }
    std::ofstream(scratch / "PRINTER.PRN", std::ios::binary) << spool;
    const auto run = run_books({"pdf", (scratch / "PRINTER.PRN").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string pdf = (scratch / "PRINTER.pdf").string();
    const std::vector<PdfPage> sizes = pdf_pages(pdf);
    ASSERT_FALSE(sizes.empty());
    // Asks only whether one sheet was enough, not how many were used, so the number of lines to a
    // sheet can change without breaking the longer cases.
    EXPECT_EQ(sizes.size() == 1, c.one_sheet);
    EXPECT_NE(run.out.find(": " + std::to_string(sizes.size()) + (sizes.size() == 1 ? " page" : " pages")),
              std::string::npos)
        << run.out;
    // Gathered over all the sheets before comparing, so a line lost, repeated or out of order
    // where one sheet ends and the next begins is caught.
    std::vector<std::string> shown;
    for (size_t i = 0; i < sizes.size(); ++i) {
      EXPECT_NEAR(sizes[i].width, c.width > 80 ? 841.89 : 595.28, 0.1);
      for (const std::string& line : page_text(pdf, static_cast<int>(i + 1), sizes[i])) {
        shown.push_back(line);
      }
    }
    ASSERT_EQ(shown.size(), printed.size());
    // Taken from the first sheet and required on all of them, so the later sheets must keep the
    // same margin and column width.
    const size_t margin = shown[0].find_first_not_of(' ') - printed[0].find_first_not_of(' ');
    for (size_t i = 0; i < printed.size(); ++i) {
      EXPECT_EQ(shown[i], std::string(margin, ' ') + printed[i]) << "line " << i;
    }
  }
}

}  // namespace
