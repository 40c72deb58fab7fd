// The printer stream PRINTER.PRN read back as printed pages: what a printer
// would have put where, page by page.
//
// A form feed ends a page. CR LF (or a lone LF) ends a line; a lone CR
// returns to column 0, so that what follows overprints; a tab moves to the
// next multiple of 8. Other control bytes move nothing and print nothing.
// A form feed at the end of the stream ends the last page; what follows the
// last form feed is a page of its own only when it prints something.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct printed_page {
  std::vector<std::string> lines;  // code page 437 bytes, trailing blanks cut
  size_t width() const;            // the longest line, in columns
};

std::vector<printed_page> printer_pages(std::string_view stream);

// Where each report of the stream begins, as indexes of pages, ascending,
// the first always 0 (for an empty list of pages, none).
//
// The stream itself marks no report: every report ends with a form feed,
// and a form feed also breaks its pages. A form feed is taken to end a
// report when the page after it opens one, that is when its first printed
// line is a report's heading: the dated header ("Date & Time "), " VAT
// Analysis", " VAT Summary", " Transactions Summary Under Reference code.",
// " Names Under Name Order." or " Names Under Number Order."; or when the
// page is the first of a run of statements or of account histories (the line
// "Date dd/mm/yy  Statement of Account" or "... Account History" among its
// first twelve lines, after pages of another report). The pages of one run of
// statements, a statement to a page, are one report; two runs printed one
// after the other are taken for one.
std::vector<size_t> printer_report_starts(const std::vector<printed_page>& pages);
