// `books pdf`: the printer stream made into a PDF that looks like the
// printed page (libharu draws it): a page for each printed page, the text
// in a monospaced font with the code page 437 characters as their Unicode
// glyphs, in columns spread evenly across the page, the text's columns
// between margins of six columns (about half an inch) either side. A report none of whose lines passes column 80 is set on upright
// (portrait) pages of 80 columns; a wider one on landscape pages of 121
// columns (or of its widest line, if wider still). Lines are 1/6 inch apart,
// closer when a page holds more lines than that allows; a page too long to
// be read on one sheet goes on over further sheets.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/books_printer_pages.h"

enum class paper_size { a4, letter };

struct pdf_layout {
  double width = 0, height = 0;  // points
  double margin = 0;             // points, left and right: six columns
  double pitch = 0;              // points per column
  double line_pitch = 12;        // points per line
  double font_size = 0;
  size_t columns = 0;
  size_t sheet_lines = 0;        // the most lines one sheet holds
  bool landscape = false;
};

// The layout of one page of a report whose widest line is `report_width`.
pdf_layout pdf_page_layout(paper_size paper, size_t report_width, size_t page_lines);

// Writes the pages to `path` as a PDF, counting its sheets. False with a
// reason.
bool write_pages_pdf(const std::vector<printed_page>& pages, paper_size paper,
                     const std::string& path, size_t* sheets, std::string* error);

int books_pdf_command(const std::vector<std::string>& words, std::ostream& out,
                      std::ostream& err);
extern const char* const kPdfHelp;
