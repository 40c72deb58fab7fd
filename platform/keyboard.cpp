// kbd_read: one key from whichever source the console runs on.
#include "platform/keyboard.h"

#include <array>
#include <cctype>

#include "platform/console.h"
#include "platform/dos_handles.h"
#include "platform/key_sources.h"

namespace {
// Scan codes of the letter keys, A to Z, as the PC keyboard numbers them.
constexpr std::array<int, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

kbd_filter& current_filter() {
  static kbd_filter filter = nullptr;
  return filter;
}

// The mode is read again after console_start, which runs only when no mode is set. Output is
// flushed and the screen refreshed before the wait, so a prompt is visible while the program
// blocks for its answer.
int next_key() {
  if (console_mode() == ConsoleMode::none) console_start();
  dos_flush();
  console_refresh();
  switch (console_mode()) {
    case ConsoleMode::scripted:
      return script_next_key();
    case ConsoleMode::terminal:
      return terminal_next_key();
    case ConsoleMode::redirected:
    case ConsoleMode::none:
      break;
  }
  return redirected_next_key();
}

}  // namespace

// Both cases fold to one entry: 'a' and 'A' give 0x1E shifted to 0x1E00.
int key::alt(char letter) {
  const int c = std::toupper(static_cast<unsigned char>(letter));
  if (c < 'A' || c > 'Z') return 0;
  return kLetterScan[c - 'A'] << 8;
}

int kbd_read() {
  for (;;) {
    // The filter is looked up after the key arrives, so one set during the wait already applies to
    // it.
    const int k = next_key();
    const kbd_filter filter = current_filter();
    if (filter == nullptr) return k;
    if (const int given = filter(k); given != 0) return given;
  }
}

kbd_filter kbd_set_filter(kbd_filter filter) {
  const kbd_filter previous = current_filter();
  current_filter() = filter;
  return previous;
}
