// Scratch books for the ledger tests: each test runs in a fresh temporary
// directory holding new books (create_new_books), opened as start-up opens
// them, with a scripted console and a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "data/book_files.h"
#include "engine/d4.h"
#include "engine/e4error.h"
#include "data/book_handles.h"
#include "ledger/start_up.h"
#include "platform/clock.h"
#include "platform/scripted_console.h"
#include "toolkit/g4.h"
#include "toolkit/w4.h"

namespace ledger_test {

namespace fs = std::filesystem;

// 5 March 1993, 14:07:09. The engine's date() and time() read the platform
// clock, so fixing that one fixes both.
inline constexpr ClockReading kToday{1993, 3, 5, 14, 7, 9};

class ScratchBooks {
 public:
  ScratchBooks() {
    std::string pattern = (fs::temp_directory_path() / "plaxon-ledger-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  ~ScratchBooks() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(dir_, ec);
  }
  ScratchBooks(const ScratchBooks&) = delete;
  ScratchBooks& operator=(const ScratchBooks&) = delete;
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_, previous_;
};

// A blank screen and toolkit, as after a run that the script ended midway.
inline void fresh_screen() {
  script_start();
  w4reset_all();
  w4install_error_window();
}

class LedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_set_fixed(&kToday);
    script_start();
    w4reset_all();
    w4install_error_window();
    d4engine_start();
    std::string error;
    ASSERT_TRUE(create_new_books(&error)) << error;
    d4close_every();
    d4engine_start();
    ASSERT_TRUE(open_books());
  }
  void TearDown() override {
    d4close_every();
    script_stop();
    w4reset_all();
    e4set_error_hook(nullptr);
    clock_set_fixed(nullptr);
  }

  // Runs `action` with these keys queued; false when the keys ran out first.
  static bool run(const std::function<void()>& action, std::string_view typed,
                  std::initializer_list<int> keys = {}) {
    script_type(typed);
    script_keys(keys);
    try {
      action();
    } catch (const ScriptEnded&) {
      return false;
    }
    return true;
  }

  // Reopens the books from disk, as a fresh run of the program would.
  static void reopen() {
    d4close_every();
    w4reset_all();
    w4install_error_window();
    d4engine_start();
    ASSERT_TRUE(open_books());
  }

  ScratchBooks books_;
};

// Cells a UTF-8 text takes on the screen (one per code point).
inline int cells(std::string_view utf8) {
  int n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// A place on the screen and the text expected there.
struct TextAt {
  int row, column;
  std::string_view text;
};

inline void expect_texts(std::initializer_list<TextAt> cases, const char* where) {
  for (const TextAt& c : cases)
    EXPECT_EQ(screen_text(c.row, c.column, cells(c.text)), c.text)
        << where << " at (" << c.row << ", " << c.column << ")\n"
        << screen_dump();
}

}  // namespace ledger_test
