// Text windows on the 80x25 screen, or bound to a DOS handle.
//
// Windows live in a pool addressed by 16-bit handles (-1 = none). A window has
// an optional border and title, a text attribute for writes, and optional
// image (its own appearance) and under (the screen beneath it) buffers.
// Positions are (row, column) inside the inner area, from 0; window corners
// are absolute screen positions, inclusive. Unless said otherwise an
// operation works on the current window. A window bound to a handle turns the
// same row-and-column writes into line ends, blanks and form feeds.
//
// The window record also carries the window's entry fields (g4.h) and menu
// items (n4.h); disposing of a window frees them.
#pragma once

#include <cstddef>
#include <initializer_list>

// Border strings, code page 437: top, bottom, left, right, then the corners
// top-left, top-right, bottom-left, bottom-right.
inline constexpr const char* kDoubleBorder = "\xCD\xCD\xBA\xBA\xC9\xBB\xC8\xBC";  // ══║║╔╗╚╝
inline constexpr const char* kSingleBorder = "\xC4\xC4\xB3\xB3\xDA\xBF\xC0\xD9";  // ──││┌┐└┘
inline constexpr const char* kMenuBorder = "\xCD\xCD\xB3\xB3\xD5\xB8\xD4\xBE";    // ══││╒╕╘╛

namespace attr {
constexpr int grey = 7, bright_white = 15, menu_item = 14, window_text = 30,
              field = 112, blinking = 135;
}

int w4box_new(int top, int left, int bottom, int right);
int w4edge_chars(const char* border, int attribute);  // copied; nullptr removes the border
// The title is kept as a pointer: REQUIRES the text to outlive the window.
int w4heading(int row, int column, const char* text, int attribute);
int w4keep_image();
int w4save_under();
int w4show(int window);
int w4take_down(int window);
int w4dispose(int window);
int w4make_current(int window);   // -1 only asks; returns the previous
int w4wipe(int row);              // -1: the whole screen, attribute 7
int w4text_at(int row, int column, const char* text);
int w4chars_at(int row, int column, const char* text, int count);
int w4int_at(int row, int column, int value, int width);
int w4long_at(int row, int column, long value, int width);
int w4double_at(int row, int column, double value, int width, int decimals);
// The first `count` characters of `text` (which need not end in a NUL) at
// column 0 of the row below the current position, as w4text_at(w4row_now() +
// 1, 0, ...) writes them: the report lines of the long listings.
int w4line_below(const char* text, int count);
// `lines` such lines at once, as that many w4line_below calls would write
// them: `bytes` holds each as a line end ("\r\n") and its text, every text
// non-empty and shorter than the window's width, the last `last_size` long.
// 1, nothing written, when the window cannot take them so (a screen
// window, or one whose stream stands off its row): the caller writes the
// first line by w4line_below and tries again with the rest.
int w4lines_below(const char* bytes, size_t size, int lines, int last_size);
int w4row_now();
int w4col_now();
int w4cursor_at(int row, int column);  // (-1, -1) parks the cursor out of sight
int w4output_handle(int handle);       // -1 screen, 1 standard output, 4 printer; returns previous
int w4form_feed();
[[noreturn]] void w4leave_program(int code);
// A message box: title, then its lines. With only a title, the title becomes
// the only line under an empty title. A null title returns -1 at once.
int w4notice(const char* title, std::initializer_list<const char*> lines = {});
int w4read_keystroke();

// ---- used inside the toolkit and by the programs' screens ----------------
int w4attribute(int attribute);   // sets the text attribute (-1 asks); returns previous
int w4text_now(const char* text); // writes at the current position
int w4repeat(int row, int column, char ch, int count);
int w4resize(int height, int width);
int w4message_line(const char* text, int attribute);  // row 24, column 0, padded over the last one
int w4cursor_shape(int start, int end);
int w4width();
int w4height();
bool w4is_window(int window);
// Formats as the number writers do (for entry fields): "*" x width when too wide.
// Widths are cut to 0..128, so a buffer of 129 bytes always suffices.
void w4format_long(long value, int width, char* out);          // out has width + 1 bytes
void w4format_double(double value, int width, int decimals, char* out);
// The same figure into `width` characters at `out` that are blanks already
// (a line being put together): only the figure's own characters are
// written, and no NUL after them.
void w4format_double_on_blanks(double value, int width, int decimals, char* out);

// Resets every pool and the toolkit-wide state (tests, and program start).
void w4reset_all();
// Installs the full-screen engine error window as the engine's error hook.
void w4install_error_window();
