// The terminal backend: shows video memory on a real terminal through
// termios and our own escape sequences, and reads its keys through the key
// decoder. Internal to the platform layer; console.cpp drives it.
//
// The screen goes to the controlling terminal (/dev/tty). The terminal is
// restored by terminal_close, at exit and on every fatal or stopping signal.
#pragma once

// Takes over the controlling terminal. With `read_keys` the keys come from
// it too (standard input is that terminal). False when there is none.
bool terminal_open(bool read_keys);
bool terminal_is_open();
// Restores the terminal's modes and main screen. Idempotent and safe to call
// from a signal handler's path.
void terminal_close();
// Rings the terminal's bell (a BEL written to the console).
void terminal_bell();
// Brings the terminal up to date with video memory, redrawing only changed cells.
void terminal_draw();
