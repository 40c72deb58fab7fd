// The PC's 80x25 colour text screen: video memory (a character and an
// attribute per cell), the hardware cursor and the few video BIOS services the
// toolkit uses. Whoever shows the screen (the terminal backend, or nobody in
// tests) reads this memory; nothing else draws.
//
// Attributes are PC text attributes: low nibble foreground, bits 4-6
// background, 8 bright, 128 blink. Characters are code page 437 bytes.
#pragma once

#include <cstdint>

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

struct VideoCell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

// Blanks the screen (grey on black), homes the cursor, normal cursor shape.
void video_reset();
int video_rows();     // 25
int video_columns();  // 80: what the video BIOS reports
int video_mode();     // 3 (colour text)

// Writes that fall outside the screen are cut, never wrapped.
void video_put(int row, int column, uint8_t ch, uint8_t attr);
void video_write(int row, int column, const char* bytes, int count, uint8_t attr);
void video_fill(int top, int left, int bottom, int right, uint8_t ch, uint8_t attr);
VideoCell video_cell(int row, int column);
// Scrolls the whole screen up one row, as the BIOS teletype does at the
// bottom: the new bottom row is blank in `attr`.
void video_scroll_up(uint8_t attr);
// Copies a rectangle out of / into video memory (row-major, inclusive corners).
void video_save(int top, int left, int bottom, int right, VideoCell* out);
void video_restore(int top, int left, int bottom, int right, const VideoCell* in);

// The cursor. A position outside the screen hides it.
void video_set_cursor(int row, int column);
int video_cursor_row();
int video_cursor_column();
// Cursor shape as scan lines (0-7 on a colour adapter): 6-7 underline, 4-7 half block.
void video_set_cursor_shape(int start, int end);
int video_cursor_shape_start();
int video_cursor_shape_end();

// Raised by every change; a backend redraws when it differs from what it drew.
uint64_t video_generation();
