/*
 * Turns the difference between video memory and a remembered copy of the terminal into escape
 * sequences and UTF-8 text. A render either puts up the size notice or walks the cells, sending
 * those that differ, and then settles the cursor. Position, attribute and cursor style are
 * remembered too, so sequences that would change nothing are left out. That holds only while the
 * memory matches the terminal, so whatever casts doubt on it resets the fields to unknown, and the
 * next render sends them afresh.
 */
#include "platform/screen_renderer.h"

#include <string_view>

#include "platform/cp437.h"

namespace {

// PC colour numbers (blue = 1, red = 4) as ANSI colour numbers (red = 1, blue = 4).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

void append_number(std::string& out, int n) { out += std::to_string(n); }

// DECSCUSR styles: 2 steady block, 4 steady underline, 0 for a hidden cursor.
int cursor_style(int start, int end) {
  if ((start & 0x20) != 0 || start > end) return 0;  // the BIOS's "no cursor"
  // Judged by the start line alone: a shape from 6 to 7 gives an underline, one from 0 to 7 a
  // block.
  return start >= 5 ? 4 : 2;
}

}  // namespace

// The low four bits are the foreground, the next three the background, and bit 7 is blink. For
// 0x1F, sixteen colours give 0;97;44 and eight give 0;1;37;44. The leading 0 drops bold and blink
// left by the attribute before, so a caller need not know what that was.
std::string ScreenRenderer::attribute_sgr(uint8_t attr, ColourDepth depth) {
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  std::string out(kCsi);
  out += "0;";
  if (fg & 8) {
    if (depth == ColourDepth::eight) {
      out += "1;";
      append_number(out, 30 + kAnsiColour[fg & 7]);
    } else {
      append_number(out, 90 + kAnsiColour[fg & 7]);
    }
  } else {
    append_number(out, 30 + kAnsiColour[fg]);
  }
  out += ';';
  append_number(out, 40 + kAnsiColour[bg]);
  if (attr & 128) out += ";5";
  out += 'm';
  return out;
}

// False is the promise that matters here: after such a glyph render counts on the cursor having
// moved exactly one column. A needless true costs only an extra cursor move.
bool ScreenRenderer::may_be_wide(char32_t g) {
  if (g < 0x80) return false;
  if (g >= 0xA0 && g <= 0x4FF) return false;     // Latin and Greek letters
  if (g >= 0x2500 && g <= 0x259F) return false;  // box drawing and blocks
  return true;  // symbols, arrows, shapes: emoji and East Asian widths vary
}

void ScreenRenderer::set_terminal_size(int rows, int columns) {
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  invalidate();
}

// Cells keep their old contents but lose their known mark, which is enough to have them sent
// again.
void ScreenRenderer::invalidate() {
  for (auto& s : shown_) s.known = false;
  cleared_ = false;
  notice_shown_ = false;
  at_row_ = at_column_ = -1;
  sgr_attr_ = -1;
  cursor_style_ = -1;
  cursor_visible_ = false;
}

void ScreenRenderer::move_to(std::string& out, int row, int column) {
  if (row == at_row_ && column == at_column_) return;
  out += kCsi;
  // Terminals count from 1, so cell (0, 0) is sent as 1;1.
  append_number(out, row + 1);
  out += ';';
  append_number(out, column + 1);
  out += 'H';
  at_row_ = row;
  at_column_ = column;
}

void ScreenRenderer::render_notice(std::string& out) {
  if (notice_shown_) return;
  out += kHideCursor;
  out += "\x1b[0m\x1b[2J";
  std::string text = "Please enlarge this terminal to at least 80 columns by 25 rows (it is now ";
  text += std::to_string(columns_) + " by " + std::to_string(rows_) + ").";
  // Word-wrapped to the width there is.
  const int width = columns_ > 0 ? columns_ : 1;
  int row = 0;
  size_t start = 0;
  while (start < text.size() && row < rows_) {
    size_t end = start + static_cast<size_t>(width);
    if (end < text.size()) {
      // The search includes the position just past the width, so a word that exactly fills the row
      // stays whole. A blank must lie beyond start, or the loop would not advance; a word longer
      // than the row is cut at the width.
      const size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank;
    } else {
      end = text.size();
    }
    at_row_ = at_column_ = -1;
    move_to(out, row++, 0);
    out.append(text, start, end - start);
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  at_row_ = at_column_ = -1;
  sgr_attr_ = -1;
  notice_shown_ = true;
  // The notice has overwritten the screen, so the next render that fits must clear it and start
  // over.
  cleared_ = false;
}

void ScreenRenderer::render(std::string& out) {
  if (!fits()) {
    render_notice(out);
    return;
  }
  const size_t before = out.size();
  bool hidden = false;
  // Called before each changed cell, but sends the sequence at most once, and not at all if the
  // cursor is already hidden. A render without changes therefore adds no bytes.
  const auto hide = [&] {
    if (!hidden && cursor_visible_) out += kHideCursor;
    hidden = true;
  };
  if (!cleared_) {
    // The whole terminal, the part beyond 80x25 included, starts blank.
    out += kHideCursor;
    hidden = true;
    out += "\x1b[0m\x1b[2J";
    cleared_ = true;
    notice_shown_ = false;
    sgr_attr_ = -1;
    at_row_ = at_column_ = -1;
  }
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const VideoCell cell = video_cell(r, c);
      Shown& s = shown_[r * kScreenCols + c];
      if (s.known && s.ch == cell.ch && s.attr == cell.attr) continue;
      hide();
      move_to(out, r, c);
      if (sgr_attr_ != cell.attr) {
        out += attribute_sgr(cell.attr, depth_);
        sgr_attr_ = cell.attr;
      }
      const char32_t glyph = cp437_to_unicode(cell.ch);
      utf8_append(out, glyph);
      s = Shown{cell.ch, cell.attr, true};
      // With autowrap off the cursor sticks at the last column; after a
      // glyph that may be drawn wide, where it ends up is anyone's guess.
      if (c + 1 < kScreenCols && !may_be_wide(glyph))
        at_column_ = c + 1;
      else
        at_row_ = at_column_ = -1;
    }
  }
  const int row = video_cursor_row();
  const int column = video_cursor_column();
  const int style = cursor_style(video_cursor_shape_start(), video_cursor_shape_end());
  const bool visible = style != 0 && row >= 0 && row < kScreenRows && column >= 0 && column < kScreenCols;
  // Taken before the cursor's own bytes are added: cell output has hidden and moved the cursor, so
  // it must be placed and shown again.
  const bool drew = out.size() != before;
  if (!visible) {
    if (cursor_visible_ && !hidden) out += kHideCursor;
    cursor_visible_ = false;
    return;
  }
  if (style != cursor_style_) {
    out += kCsi;
    append_number(out, style);
    out += " q";
    cursor_style_ = style;
  }
  if (drew || !cursor_visible_ || row != at_row_ || column != at_column_) {
    move_to(out, row, column);
    out += kShowCursor;
    cursor_visible_ = true;
  }
}
