// A long run of random keys through a program's menus, in the test's own
// process: keys drawn from the keys a user presses (menu hot keys, digits and
// text, Enter, Esc, the cursor keys, y and n), fed one at a time through the
// keyboard's filter so that the screen can be looked at as each is read.
//
// The program's Quit item would end the test process: an Enter that would
// run it is turned into a Down. Anything else that ends the process (a fatal
// error) fails the run.
//
// The number of keys is PLAXON_SOAK_KEYS when set (README), else `keys`.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <random>
#include <string>

#include "platform/keyboard.h"
#include "platform/scripted_console.h"

namespace plaxon_test {

inline long soak_keys(long keys) {
  const char* set = std::getenv("PLAXON_SOAK_KEYS");
  if (set && *set) return std::strtol(set, nullptr, 10);
  return keys;
}

// Whether resident memory says anything about leaks: not under the address
// sanitizer, which holds freed memory back (its own leak check stands in).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kResidentMemoryTells = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kResidentMemoryTells = false;
#else
inline constexpr bool kResidentMemoryTells = true;
#endif
#else
inline constexpr bool kResidentMemoryTells = true;
#endif

// Resident memory of this process, in KiB.
inline long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Cells a UTF-8 text takes (one per code point).
inline int soak_cells(const std::string& utf8, size_t bytes) {
  int n = 0;
  for (size_t i = 0; i < bytes && i < utf8.size(); ++i) n += (uint8_t(utf8[i]) & 0xC0) != 0x80;
  return n;
}

// True when a menu item with this text is on the screen and highlighted.
inline bool item_highlighted(const std::string& item) {
  for (int row = 0; row < 25; ++row) {
    const std::string text = screen_row(row);
    const size_t at = text.find(item);
    if (at != std::string::npos && screen_attr(row, soak_cells(text, at)) == 112) return true;
  }
  return false;
}

// Texts a soak must find on the screen at some key: the screens it is meant
// to reach.
class ScreensReached {
 public:
  explicit ScreensReached(std::initializer_list<const char*> texts) {
    for (const char* t : texts) keys_[t] = 0;
  }
  void note(const std::string& screen) {
    for (auto& [text, keys] : keys_)
      if (screen.find(text) != std::string::npos) ++keys;
  }
  // The texts never seen, one a line.
  std::string missing() const {
    std::string out;
    for (const auto& [text, keys] : keys_)
      if (keys == 0) out += text + "\n";
    return out;
  }

 private:
  std::map<std::string, long> keys_;
};

class Soak {
 public:
  // `quit_item`: the text of the item that ends the program. `on_key` runs
  // as each key is read, with the number read so far (1 for the first).
  Soak(unsigned seed, std::string quit_item, std::function<void(long)> on_key)
      : rng_(seed), quit_item_(std::move(quit_item)), on_key_(std::move(on_key)) {
    active() = this;
    previous_ = kbd_set_filter(next);
    std::atexit(ended_early);
  }
  ~Soak() {
    kbd_set_filter(previous_);
    active() = nullptr;
  }
  Soak(const Soak&) = delete;
  Soak& operator=(const Soak&) = delete;

  // Queues `count` keys and runs `program` over them (again each time it
  // returns, as the user would start it again) until they are all read.
  void run(long count, const std::function<void()>& program) {
    for (long i = 0; i < count; ++i) script_keys({' '});
    try {
      while (script_keys_left() > 0) {
        program();
        ++restarts_;
      }
    } catch (const ScriptEnded&) {
    }
  }
  long keys_read() const { return read_; }
  long restarts() const { return restarts_; }

 private:
  static Soak*& active() {
    static Soak* a = nullptr;
    return a;
  }
  static void ended_early() {
    if (Soak* s = active()) {
      std::fprintf(stderr, "the program ended the process at key %ld\n", s->read_);
      std::fflush(stderr);
      ::_exit(1);
    }
  }
  int draw() {
    // Weighted: Enter and the keys of forms and menus most, Esc often
    // enough to come back out, the rest now and then.
    static constexpr int kKeys[] = {
        key::enter, key::enter, key::enter, key::enter, key::enter, key::enter, key::esc, key::esc,
        key::esc, 'y', 'y', 'n', 'Y', 'N', ' ', ' ', 'X', 'A', 'M', 'D', 'Q', 'q', 'S', 'R', 'N', 'O',
        'P', 'T', 'F', 'B', 'a', 'x', '.', '-', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0',
        '1', '5', key::up, key::down, key::down, key::left, key::right, key::pgup, key::pgdn,
        key::home, key::end, key::ctrl_home, key::ctrl_end, key::backspace, key::tab, key::ins,
        key::del, key::ctrl_c, key::f1, key::f10};
    std::uniform_int_distribution<size_t> pick(0, std::size(kKeys));
    const size_t i = pick(rng_);
    if (i == std::size(kKeys)) return int(std::uniform_int_distribution<int>(32, 126)(rng_));
    return kKeys[i];
  }
  static int next(int /*placeholder*/) {
    Soak& s = *active();
    ++s.read_;
    // What the program wrote to handle 1 is kept by the scripted console
    // for tests that read it; a soak reads the screen only.
    script_forget_stdout();
    s.on_key_(s.read_);
    int k = s.draw();
    if (k == key::enter && item_highlighted(s.quit_item_)) k = key::down;
    return k;
  }

  std::mt19937 rng_;
  std::string quit_item_;
  std::function<void(long)> on_key_;
  kbd_filter previous_ = nullptr;
  long read_ = 0, restarts_ = 0;
};

}  // namespace plaxon_test
