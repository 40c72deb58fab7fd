/*
 * Draws into video memory, has ScreenRenderer turn it into terminal bytes and checks those in two
 * ways: pyte, a terminal emulator in Python, interprets them and its cells are compared with video
 * memory, or the tests search the bytes themselves. The renderer remembers what it has sent, so
 * many tests render once, clear the string, change something and render again to see only the
 * difference. Video memory outlives each test, so those that depend on its contents reset or fill
 * it first. Comparisons that need pyte are skipped where it cannot be imported.
 */
#include "platform/screen_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "platform/cp437.h"
#include "platform/video.h"
#include "scratch_dir.h"
#include "tests/support/shell_quote.h"

namespace {

// ---------------------------------------------------------------------------
// The renderer's bytes read by a terminal model (pyte).

struct ModelCell {
  // Stays 0 for a cell that the script did not report, which then fails the comparison.
  char32_t glyph = 0;
  std::string fg, bg;
  bool bold = false, blink = false;
};

struct ModelScreen {
  std::vector<ModelCell> cells;  // 80 x 25
  int cursor_row = -1, cursor_column = -1;
  bool cursor_hidden = false;
  // Cells are stored row by row: row 1, column 2 is element 82.
  const ModelCell& at(int r, int c) const { return cells[r * kScreenCols + c]; }
};

// Returns what the command printed and drops its exit status. A command that fails shows up only
// as missing output, here as cells and a cursor left at their defaults.
std::string run_command(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  pclose(pipe);
  return out;
}

// The script prints one line for the cursor (row, column, hidden) and one for each cell: row,
// column, glyph in hex, foreground, background, bold and blink. The first word tells the two kinds
// apart.
ModelScreen feed_to_pyte(const std::string& bytes) {
  ScratchDir dir;
  const std::string file = dir.file("terminal.out");
  write_file_bytes(file, bytes);
  const std::string script = std::string(PLAXON_SOURCE_DIR) + "/tests/platform/pyte_screen.py";
  std::istringstream lines(run_command("/usr/bin/python3 " + plaxon_test::shell_quoted(script) + " " +
                                       plaxon_test::shell_quoted(file)));
  ModelScreen screen;
  screen.cells.resize(kScreenRows * kScreenCols);
  std::string word;
  while (lines >> word) {
    if (word == "cursor") {
      // Reading into a bool accepts only 0 or 1; other text would put the stream into a failed
      // state and end the loop.
      lines >> screen.cursor_row >> screen.cursor_column >> screen.cursor_hidden;
      continue;
    }
    const int r = std::stoi(word);
    int c = 0, bold = 0, blink = 0;
    std::string cp;
    ModelCell cell;
    lines >> c >> cp >> cell.fg >> cell.bg >> bold >> blink;
    cell.glyph = static_cast<char32_t>(std::stoul(cp, nullptr, 16));
    cell.bold = bold;
    cell.blink = blink;
    // Cells outside the 80 by 25 screen are ignored rather than written past the vector.
    if (r >= 0 && r < kScreenRows && c >= 0 && c < kScreenCols) screen.cells[r * kScreenCols + c] = cell;
  }
  return screen;
}

bool pyte_available() { return std::system("/usr/bin/python3 -c 'import pyte' 2>/dev/null") == 0; }

// pyte's names for the colours, in PC order (blue = 1, red = 4).
constexpr const char* kPcColourName[8] = {"black", "blue", "green", "cyan", "red", "magenta", "brown", "white"};

// Every character and every attribute, each 256-cell stretch pairing them differently.
void fill_every_glyph_and_attribute() {
  video_reset();
  // The shift of 37 for each stretch changes the pairs: byte 0 has attribute 0 in cell 0, 37 in
  // cell 256 and 74 in cell 512.
  for (int i = 0; i < kScreenRows * kScreenCols; ++i)
    video_put(i / kScreenCols, i % kScreenCols, static_cast<uint8_t>(i % 256),
              static_cast<uint8_t>((i % 256 + (i / 256) * 37) % 256));
}

TEST(ScreenRenderer, TerminalModelShowsEveryGlyphAndAttributeExactly) {
  if (!pyte_available()) GTEST_SKIP() << "python3-pyte is not installed";
  for (ColourDepth depth : {ColourDepth::sixteen, ColourDepth::eight}) {
    SCOPED_TRACE(depth == ColourDepth::sixteen ? "16 colours" : "8 colours");
    fill_every_glyph_and_attribute();
    video_set_cursor(7, 9);
    ScreenRenderer renderer;
    renderer.set_colour_depth(depth);
    std::string bytes;
    renderer.render(bytes);
    const ModelScreen screen = feed_to_pyte(bytes);
    int mismatches = 0;
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenCols; ++c) {
        const VideoCell v = video_cell(r, c);
        const ModelCell& m = screen.at(r, c);
        // The attribute holds the foreground in bits 0 to 2, bold in bit 3, the background in bits
        // 4 to 6 and blink in bit 7. 0x1E is therefore bold brown on blue without blink.
        const bool ok = m.glyph == cp437_to_unicode(v.ch) && m.fg == kPcColourName[v.attr & 7] &&
                        m.bg == kPcColourName[(v.attr >> 4) & 7] && m.bold == ((v.attr & 8) != 0) &&
                        m.blink == ((v.attr & 128) != 0);
        // Counts every mismatch but describes only the first ten, as one lost position can shift a
        // whole screen.
        if (!ok && ++mismatches <= 10)
          ADD_FAILURE() << "row " << r << " col " << c << ": byte " << int(v.ch) << " attr " << int(v.attr)
                        << " shows U+" << std::hex << uint32_t(m.glyph) << " " << m.fg << "/" << m.bg
                        << " bold " << m.bold << " blink " << m.blink;
      }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(screen.cursor_row, 7);
    EXPECT_EQ(screen.cursor_column, 9);
    EXPECT_FALSE(screen.cursor_hidden);
  }
}

// ---------------------------------------------------------------------------
// The bytes themselves.

// The text the bytes print, with every escape sequence taken out; a control
// byte outside a sequence is kept, for the tests to find.
std::string printed_text(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // Skips ESC and the bracket, then the parameters up to the final byte, 0x40 to 0x7E; the
      // loop's own step passes that one. In ESC [2JQ this stops at the J and the next byte kept is
      // the Q.
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
      continue;
    }
    out += static_cast<char>(b);
  }
  return out;
}

int count_of(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) ++n;
  return n;
}

// The screen holds all the bytes 0x00 to 0x1F and 0x7F as cells. They have to go out as the UTF-8
// of their glyphs, since the terminal would obey the raw bytes instead of showing them.
TEST(ScreenRenderer, NeverSendsAControlByteAsACharacter) {
  fill_every_glyph_and_attribute();
  ScreenRenderer renderer;
  std::string bytes;
  renderer.render(bytes);
  for (char b : printed_text(bytes)) {
    ASSERT_GE(static_cast<uint8_t>(b), 0x20);
    ASSERT_NE(static_cast<uint8_t>(b), 0x7F);
  }
}

TEST(ScreenRenderer, AfterOneChangedCellOnlyThatCellIsSent) {
  fill_every_glyph_and_attribute();
  // Hides the cursor, so that no bytes for placing it mix with those for the cells.
  video_set_cursor(-1, -1);
  ScreenRenderer renderer;
  std::string bytes;
  renderer.render(bytes);
  bytes.clear();
  renderer.render(bytes);
  EXPECT_EQ(bytes, "") << "nothing changed, nothing sent";

  video_put(12, 40, 'Q', 0x1E);
  renderer.render(bytes);
  EXPECT_EQ(printed_text(bytes), "Q");
  // Terminal positions count from 1, so row 12, column 40 is 13;41.
  EXPECT_NE(bytes.find("\x1b[13;41H"), std::string::npos);
  EXPECT_NE(bytes.find(ScreenRenderer::attribute_sgr(0x1E, ColourDepth::sixteen)), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);

  // Writing the same cell again is no change.
  bytes.clear();
  video_put(12, 40, 'Q', 0x1E);
  renderer.render(bytes);
  EXPECT_EQ(bytes, "");
}

// Terminals disagree on whether some glyphs take one column or two, so the position is set anew
// after such a glyph. Two hearts and a B need three moves: one to the start of the run and one
// after each heart.
TEST(ScreenRenderer, RepositionsOnlyAfterGlyphsThatMayBeWide) {
  struct Case {
    const char* what;
    std::string cells;
    int moves;  // cursor positionings for the run
  } cases[] = {
      {"letters and box drawing run on", "AB\xCD\xBA\x82", 1},
      {"after a smiley", "A\x01" "B", 2},
      {"after each of two hearts", "\x03\x03" "B", 3},
      {"after the house", "\x7F" "B", 2},
  };
  for (const auto& c : cases) {
    video_reset();
    video_set_cursor(-1, -1);
    ScreenRenderer renderer;
    std::string bytes;
    // Sends the blank screen first, so that the second render holds the run alone.
    renderer.render(bytes);
    bytes.clear();
    video_write(3, 10, c.cells.data(), static_cast<int>(c.cells.size()), 7);
    renderer.render(bytes);
    // Works only while no case has an H among its cells.
    EXPECT_EQ(count_of(bytes, "H"), c.moves) << c.what;  // every positioning ends in H
  }
}

// The leading 0 clears bold and blink left by the attribute before, so each sequence stands by
// itself. PC and terminal colours number red and blue the other way round: background 1 becomes 44
// and 4 becomes 41. For 0x1E, the bright foreground is 93 with 16 colours, and bold plus 33 with
// 8.
TEST(ScreenRenderer, AttributeSgrStartsWithAFullReset) {
  struct Case {
    uint8_t attr;
    ColourDepth depth;
    const char* sgr;
  } cases[] = {
      {0x07, ColourDepth::sixteen, "\x1b[0;37;40m"},
      {0x1E, ColourDepth::sixteen, "\x1b[0;93;44m"},
      {0x70, ColourDepth::sixteen, "\x1b[0;30;47m"},
      {0x87, ColourDepth::sixteen, "\x1b[0;37;40;5m"},
      {0x4F, ColourDepth::sixteen, "\x1b[0;97;41m"},
      {0x1E, ColourDepth::eight, "\x1b[0;1;33;44m"},
      {0x0F, ColourDepth::eight, "\x1b[0;1;37;40m"},
      {0xF1, ColourDepth::eight, "\x1b[0;34;47;5m"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScreenRenderer::attribute_sgr(c.attr, c.depth), c.sgr) << int(c.attr);
}

TEST(ScreenRenderer, SmallTerminalGetsANoticeThenTheWholeScreen) {
  fill_every_glyph_and_attribute();
  ScreenRenderer renderer;
  std::string bytes;
  renderer.render(bytes);
  // Rows come first: 24 is one short of the 25 needed.
  renderer.set_terminal_size(24, 80);
  bytes.clear();
  renderer.render(bytes);
  EXPECT_NE(printed_text(bytes).find("Please enlarge"), std::string::npos);
  EXPECT_NE(printed_text(bytes).find("24)"), std::string::npos) << "the size it has";
  EXPECT_LT(bytes.size(), 400u) << "no cells drawn under the notice";
  bytes.clear();
  renderer.render(bytes);
  EXPECT_EQ(bytes, "") << "the notice is not sent again";
  // Once the terminal is large enough, the notice has to be cleared away and all the cells sent
  // again, although video memory has not changed.
  renderer.set_terminal_size(30, 100);
  bytes.clear();
  renderer.render(bytes);
  EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
  // Every cell again: 2000 glyphs.
  EXPECT_GT(bytes.size(), 2000u * 2);
}

TEST(ScreenRenderer, NoticeWrapsToANarrowTerminal) {
  ScreenRenderer renderer;
  renderer.set_terminal_size(10, 20);
  std::string bytes;
  renderer.render(bytes);
  if (!pyte_available()) GTEST_SKIP() << "python3-pyte is not installed";
  std::string text;
  const ModelScreen screen = feed_to_pyte(bytes);  // the model is 80 wide; the notice must keep to 20
  for (int r = 0; r < 10; ++r) {
    std::string row;
    for (int c = 0; c < kScreenCols; ++c) utf8_append(row, screen.at(r, c).glyph);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // The notice is plain ASCII, so bytes equal columns here.
    EXPECT_LE(row.size(), 20u) << row;
    // Wrapping uses up the space between two words, so joining the rows with one space restores
    // the sentence.
    if (!row.empty()) text += (text.empty() ? "" : " ") + row;
  }
  EXPECT_EQ(text, "Please enlarge this terminal to at least 80 columns by 25 rows (it is now 20 by 10).");
}

TEST(ScreenRenderer, CursorShapeAndVisibility) {
  struct Case {
    int row, column, start, end;
    const char* expect;   // must appear
    const char* absent;   // must not appear
  } cases[] = {
      {2, 3, 6, 7, "\x1b[4 q", "\x1b[2 q"},
      {2, 3, 4, 7, "\x1b[2 q", "\x1b[4 q"},
      {2, 3, 0, 7, "\x1b[2 q", "\x1b[?25h\x1b[?25l"},
      {24, -1, 6, 7, "\x1b[?25l", "\x1b[?25h"},
      {2, 3, 0x20, 7, "\x1b[?25l", "\x1b[?25h"},
  };
  for (const auto& c : cases) {
    video_reset();
    video_set_cursor(c.row, c.column);
    video_set_cursor_shape(c.start, c.end);
    ScreenRenderer renderer;
    std::string bytes;
    renderer.render(bytes);
    EXPECT_NE(bytes.find(c.expect), std::string::npos) << c.row << "," << c.column << " " << c.start;
    EXPECT_EQ(bytes.find(c.absent), std::string::npos) << c.row << "," << c.column << " " << c.start;
  }
  // Moving the cursor alone sends only the move.
  video_reset();
  video_set_cursor(1, 1);
  ScreenRenderer renderer;
  std::string bytes;
  renderer.render(bytes);
  bytes.clear();
  video_set_cursor(5, 6);
  renderer.render(bytes);
  // Row 5, column 6 counted from 1, followed by the code that shows the cursor.
  EXPECT_EQ(bytes, "\x1b[6;7H\x1b[?25h");
}

}  // namespace
