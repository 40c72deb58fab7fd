// DOS console output: bytes written to handle 1 on a terminal land at the
// cursor in video memory, as the BIOS teletype service puts them, scrolling
// the whole screen up at the bottom. CR, LF, BS, BEL (the terminal's bell)
// and TAB act as in DOS; every other byte shows as its code page 437 glyph.
// Internal to the platform layer.
#pragma once

void console_output_write(const char* bytes, int count);
