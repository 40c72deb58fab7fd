/*
 * Sets captured printer output as a PDF through libharu. The command checks its words, reads the
 * stream, splits it into printed pages and hands them to write_pages_pdf, which finds each
 * report's width, asks pdf_page_layout for the geometry of each page and draws one or more sheets.
 * The library reports errors through a callback that stores the first one, and the result is
 * judged from that store. The PDF is saved to OutputFile's temporary path and takes its real name
 * only on commit.
 */
#include "tools/books_pdf.h"

#include <hpdf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <span>

#include "platform/cp437.h"
#include "tools/books_arguments.h"
#include "tools/books_output_file.h"

#ifndef PLAXON_MONO_FONT
// A build may define another path. The font is loaded when a PDF is made, and kMonoAdvance must
// match its advance, or the characters would drift off the column pitch.
#define PLAXON_MONO_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
#endif

const char* const kPdfHelp =
    "usage: books pdf [PRINTER.PRN] [-o OUT.pdf] [--paper a4|letter] [--last]\n"
    "\n"
    "Makes the printer stream (PRINTER.PRN in the current folder unless another\n"
    "file is named) into a PDF that looks like the printed pages: a page for each\n"
    "form feed, in a monospaced font, the code page 437 characters (box drawing,\n"
    "the pound sign) as their Unicode glyphs. Reports of up to 80 columns are\n"
    "set on upright pages, the 121-column reports on landscape pages; A4 paper\n"
    "unless --paper letter is given. The PDF goes to OUT.pdf, or beside the\n"
    "stream with the extension .pdf; it is written whole or not at all. A\n"
    "printed page too long for one sheet (a report printed without page breaks)\n"
    "goes on over as many sheets as it needs, as on continuous stationery.\n"
    "\n"
    "  --last   only the last report in the stream. Each report ends with a form\n"
    "           feed, and form feeds also break its pages: a form feed is taken\n"
    "           to end a report when the page after it opens one, with the\n"
    "           dated header (\"Date & Time \"), \" VAT Analysis\", \" VAT Summary\",\n"
    "           \" Transactions Summary Under Reference code.\", a names list's\n"
    "           heading, or the first of a run of statements or account\n"
    "           histories. The last report runs from the last such page to the\n"
    "           end.\n"
    "\n"
    "Exit status: 0 done, 1 the stream is missing or empty or the PDF could not\n"
    "be written, 2 bad usage.\n";

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kMonoAdvance = 1233.0 / 2048.0;  // the font's advance, in ems
constexpr double kBaseline = 0.78;                // baseline below a line's top, in ems
constexpr size_t kUprightColumns = 80, kWideColumns = 121;
// Blank columns either side of the text, about half an inch on A4. A whole
// number of columns, so that every character stands on a column of the page.
constexpr size_t kMarginColumns = 6;
// Lines close up on a long page until the glyphs, stretched back to the
// column pitch, are as wide as the library stretches them (a little short of
// its limit, for rounding); a printed page longer than that goes on over
// further sheets, as on continuous stationery.
constexpr double kWidestStretch = HPDF_MAX_HORIZONTALSCALING / 100.0 - 0.05;

struct pdf_error_state {
  HPDF_STATUS code = 0;
};

// Returns to the library, so the calls after a failure still run; keeping only the first code
// preserves the cause over the errors that follow from it.
void on_pdf_error(HPDF_STATUS error, HPDF_STATUS detail, void* data) {
  auto* state = static_cast<pdf_error_state*>(data);
  if (state->code == 0) state->code = error != 0 ? error : detail;
}

struct DocDeleter {
  void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};

bool read_file(const std::string& path, std::string* bytes, std::string* error) {
  std::error_code ec;
  // The error_code form does not throw, and a folder of that name is refused here too.
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = path + ": no such file (nothing has been printed here)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *error = path + ": cannot be read";
    return false;
  }
  return true;
}

}  // namespace

pdf_layout pdf_page_layout(paper_size paper, size_t report_width, size_t page_lines) {
  pdf_layout layout;
  const double short_side = paper == paper_size::a4 ? 595.276 : 612;
  const double long_side = paper == paper_size::a4 ? 841.890 : 792;
  layout.landscape = report_width > kUprightColumns;
  layout.width = layout.landscape ? long_side : short_side;
  layout.height = layout.landscape ? short_side : long_side;
  // A wide report is set on at least 121 columns, so reports of 81 to 121 columns share one type
  // size; a wider one gets a finer pitch instead of being cut off.
  layout.columns = layout.landscape ? std::max(kWideColumns, report_width) : kUprightColumns;
  layout.pitch = layout.width / static_cast<double>(layout.columns + 2 * kMarginColumns);
  layout.margin = kMarginColumns * layout.pitch;
  const double room = layout.height - 2 * layout.margin;
  // The line pitch at which a font of that same size needs exactly the widest stretch to fill a
  // column. Rounding the line count down keeps a full sheet within that limit.
  const double closest = layout.pitch / (kMonoAdvance * kWidestStretch);
  layout.sheet_lines = static_cast<size_t>(room / closest);
  // An empty page counts as one line, which avoids dividing by zero. A page beyond the sheet limit
  // is spaced as a full sheet, and the caller spreads it over several.
  const size_t lines = std::clamp<size_t>(page_lines, 1, layout.sheet_lines);
  // Six lines to the inch is 12 points, the widest spacing used. On the 80-column A4 page 72 lines
  // no longer fit at that, so they close up to 764.2 / 72 = 10.61.
  layout.line_pitch = std::min(kPointsPerInch / 6, room / static_cast<double>(lines));
  // The font is never taller than the line pitch, so closed-up lines do not run into each other.
  layout.font_size = std::min(layout.pitch / kMonoAdvance, layout.line_pitch);
  return layout;
}

namespace {

// One sheet of the PDF: these lines of a printed page, from its top.
void write_sheet(HPDF_Page out, HPDF_Font font, const pdf_layout& layout,
                 std::span<const std::string> lines) {
  HPDF_Page_SetWidth(out, static_cast<HPDF_REAL>(layout.width));
  HPDF_Page_SetHeight(out, static_cast<HPDF_REAL>(layout.height));
  HPDF_Page_BeginText(out);
  HPDF_Page_SetFontAndSize(out, font, static_cast<HPDF_REAL>(layout.font_size));
  // Narrower than the column pitch asks when the lines had to close up:
  // stretch the glyphs back to the pitch.
  const double natural = layout.font_size * kMonoAdvance;
  // For those 72 lines the font is 10.61 instead of 10.75, so the glyphs are stretched to about
  // 101.3 per cent and columns still line up with the other pages of the report.
  HPDF_Page_SetHorizontalScalling(out, static_cast<HPDF_REAL>(100 * layout.pitch / natural));
  const double top = layout.height - layout.margin;
  for (size_t row = 0; row < lines.size(); ++row) {
    const std::string& line = lines[row];
    const size_t first = line.find_first_not_of(' ');
    // A blank line draws nothing but still takes its place, since the height comes from the row
    // number.
    if (first == std::string::npos) continue;
    const std::string text = cp437_to_utf8(std::string_view(line).substr(first));
    // Leading blanks become an offset: text starting at column 10 is drawn ten pitches in from the
    // margin.
    const double x = layout.margin + static_cast<double>(first) * layout.pitch;
    const double y = top - static_cast<double>(row) * layout.line_pitch -
                     kBaseline * layout.font_size;
    HPDF_Page_SetTextMatrix(out, 1, 0, 0, 1, static_cast<HPDF_REAL>(x),
                            static_cast<HPDF_REAL>(y));
    HPDF_Page_ShowText(out, text.c_str());
  }
  HPDF_Page_EndText(out);
}

}  // namespace

bool write_pages_pdf(const std::vector<printed_page>& pages, paper_size paper,
                     const std::string& path, size_t* sheets, std::string* error) {
  *sheets = 0;
  pdf_error_state state;
  // Declared after the error state it points to, so the document is freed while that state still
  // exists.
  std::unique_ptr<HPDF_Doc_Rec, DocDeleter> doc(HPDF_New(on_pdf_error, &state));
  if (!doc) {
    *error = "the PDF library could not start";
    return false;
  }
  HPDF_Doc pdf = doc.get();
  HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
  // Must come before the font is asked for with the "UTF-8" encoding, which the library does not
  // know until this call.
  HPDF_UseUTFEncodings(pdf);
  const char* font_name = HPDF_LoadTTFontFromFile(pdf, PLAXON_MONO_FONT, HPDF_TRUE);
  HPDF_Font font = font_name != nullptr ? HPDF_GetFont(pdf, font_name, "UTF-8") : nullptr;
  if (font == nullptr) {
    *error = std::string("the font ") + PLAXON_MONO_FONT + " cannot be loaded";
    return false;
  }
  const std::vector<size_t> starts = printer_report_starts(pages);
  size_t report = 0, report_width = 0;
  for (size_t i = 0; i < pages.size() && state.code == 0; ++i) {
    // At a report's first page the width is taken over all its pages, so that a narrow page inside
    // a wide report keeps the same orientation and type size. This walk needs the starts in
    // ascending order.
    if (report < starts.size() && starts[report] == i) {
      const size_t end = report + 1 < starts.size() ? starts[report + 1] : pages.size();
      report_width = 0;
      for (size_t p = i; p < end; ++p) report_width = std::max(report_width, pages[p].width());
      ++report;
    }
    const printed_page& page = pages[i];
    const pdf_layout layout = pdf_page_layout(paper, report_width, page.lines.size());
    // The test for 0 gives an empty page its one blank sheet. With 200 lines to a sheet, a page of
    // 450 lines makes sheets of 200, 200 and 50.
    for (size_t from = 0; from == 0 || from < page.lines.size(); from += layout.sheet_lines) {
      const size_t to = std::min(page.lines.size(), from + layout.sheet_lines);
      write_sheet(HPDF_AddPage(pdf), font, layout,
                  std::span(page.lines).subspan(from, to - from));
      ++*sheets;
    }
  }
  // Saving can fail as well, so the state is tested again afterwards.
  if (state.code == 0) HPDF_SaveToFile(pdf, path.c_str());
  if (state.code != 0) {
    char code[16];
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(state.code));
    *error = std::string("the PDF could not be made (libharu error ") + code + ")";
    return false;
  }
  return true;
}

int books_pdf_command(const std::vector<std::string>& words, std::ostream& out,
                      std::ostream& err) {
  books_arguments args;
  std::string error;
  const books_option_spec spec{{"--last"}, {"-o", "--paper"}};
  bool ok = books_parse_arguments(words, spec, 0, 1, &args, &error);
  paper_size paper = paper_size::a4;
  if (ok && args.has("--paper")) {
    const std::string name = args.value("--paper");
    if (name == "letter") {
      paper = paper_size::letter;
    } else if (name != "a4" && name != "A4") {
      error = "--paper is a4 or letter, not '" + name + "'";
      ok = false;
    }
  }
  if (!ok) {
    err << "books pdf: " << error << "\n" << kPdfHelp;
    return 2;
  }
  const std::string input = args.plain.empty() ? "PRINTER.PRN" : args.plain[0];
  std::string target = args.value("-o");
  // Without -o, or with an empty value, only the extension changes: PRINTER.PRN gives PRINTER.pdf
  // in the same folder.
  if (target.empty()) target = std::filesystem::path(input).replace_extension(".pdf").string();
  std::error_code same_ec;
  // Compares the files and not the spelling, so links and differing paths to one file are caught.
  // A target that does not exist yet sets the error code and compares as false, which is the usual
  // case. A stream itself named with .pdf and no -o ends here.
  if (std::filesystem::equivalent(input, target, same_ec)) {
    err << "books pdf: " << input << " would be written over: name the PDF with -o\n";
    return 2;
  }
  std::string stream;
  if (!read_file(input, &stream, &error)) {
    err << "books pdf: " << error << "\n";
    return 1;
  }
  std::vector<printed_page> pages = printer_pages(stream);
  if (pages.empty()) {
    err << "books pdf: " << input << " is empty: nothing has been printed to it\n";
    return 1;
  }
  if (args.has("--last")) {
    // The last start is the first page to keep: with starts 0, 3 and 7, seven pages are dropped.
    const size_t last = printer_report_starts(pages).back();
    pages.erase(pages.begin(), pages.begin() + static_cast<std::ptrdiff_t>(last));
  }
  OutputFile file;
  size_t sheets = 0;
  // The order matters: the library writes to the path that open created, and commit then syncs and
  // renames that file. The first failure stops the chain, and the destructor removes the temporary
  // file.
  if (!file.open(target, &error) ||
      !write_pages_pdf(pages, paper, file.temporary_path(), &sheets, &error) ||
      !file.commit(&error)) {
    err << "books pdf: " << error << "\n";
    return 1;
  }
  out << target << ": " << sheets << (sheets == 1 ? " page\n" : " pages\n");
  return 0;
}
