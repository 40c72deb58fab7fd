// The screen renderer: the bytes that bring a terminal's picture up to date
// with video memory. Pure: it writes into a string and keeps a copy of what
// it believes the terminal shows, so that only changed cells are sent.
//
// The 80x25 screen sits at the top left of the terminal. A terminal smaller
// than that gets a notice instead (the terminal drops the keys typed behind
// it), and the screen is drawn whole once the terminal is big enough again.
// The caller must call invalidate() whenever the terminal's picture may have
// been lost (entering the alternate screen, coming back from a suspend).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/video.h"

enum class ColourDepth {
  sixteen,  // bright foregrounds as SGR 90-97
  eight,    // bright as bold (the Linux console)
};

class ScreenRenderer {
 public:
  void set_colour_depth(ColourDepth depth) { depth_ = depth; }
  // The terminal's size; a change forces a full redraw.
  void set_terminal_size(int rows, int columns);
  void invalidate();
  // Appends the bytes that make the terminal show video memory and its cursor.
  void render(std::string& out);
  // False while the terminal is too small for the screen and shows the notice.
  bool fits() const { return rows_ >= kScreenRows && columns_ >= kScreenCols; }

  // The SGR sequence for a PC attribute, full reset first.
  static std::string attribute_sgr(uint8_t attr, ColourDepth depth);
  // True for glyphs that some terminals or fonts draw two cells wide.
  static bool may_be_wide(char32_t glyph);

 private:
  void render_notice(std::string& out);
  void move_to(std::string& out, int row, int column);

  struct Shown {
    uint8_t ch = 0;
    uint8_t attr = 0;
    bool known = false;
  };
  std::array<Shown, kScreenRows * kScreenCols> shown_{};
  ColourDepth depth_ = ColourDepth::sixteen;
  int rows_ = kScreenRows;
  int columns_ = kScreenCols;
  bool cleared_ = false;          // the terminal has been cleared since invalidate()
  bool notice_shown_ = false;
  int at_row_ = -1, at_column_ = -1;  // the terminal's cursor; -1 = not known
  int sgr_attr_ = -1;                  // the attribute last set; -1 = not known
  int cursor_style_ = -1;              // the DECSCUSR style last sent
  bool cursor_visible_ = false;
};
