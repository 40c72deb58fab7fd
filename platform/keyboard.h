// The keyboard as DOS sees it: a key is its character code, an extended key
// its scan code x 256.
#pragma once

namespace key {
constexpr int backspace = 8, tab = 9, enter = 13, esc = 27;
constexpr int ctrl_a = 1, ctrl_b = 2, ctrl_c = 3, ctrl_d = 4, ctrl_e = 5, ctrl_f = 6,
              ctrl_g = 7, ctrl_n = 14, ctrl_q = 17, ctrl_r = 18, ctrl_s = 19,
              ctrl_v = 22, ctrl_w = 23, ctrl_x = 24, ctrl_y = 25, ctrl_z = 26;
constexpr int shift_tab = 0x0F00;
constexpr int up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
constexpr int home = 0x4700, end = 0x4F00, pgup = 0x4900, pgdn = 0x5100;
constexpr int ins = 0x5200, del = 0x5300;
constexpr int ctrl_home = 0x7700, ctrl_end = 0x7500;
constexpr int f1 = 0x3B00, f2 = 0x3C00, f3 = 0x3D00, f4 = 0x3E00, f5 = 0x3F00,
              f6 = 0x4000, f7 = 0x4100, f8 = 0x4200, f9 = 0x4300, f10 = 0x4400;
// Alt + letter (upper or lower case), 0 for anything else.
int alt(char letter);
}  // namespace key

// Waits for one key (DOS function 7: no echo). The screen is brought up to
// date first. At the end of redirected or scripted input this does not return:
// see console.h.
int kbd_read();

// Tools and test programs: `filter` sees each key before kbd_read returns it
// and returns the key to give (or 0 to swallow it and wait for the next).
// nullptr removes it. Returns the previous filter.
using kbd_filter = int (*)(int key);
kbd_filter kbd_set_filter(kbd_filter filter);
