// A scripted screen with one form window for the entry-field tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/clock.h"
#include "platform/scripted_console.h"
#include "platform/video.h"
#include "toolkit/g4.h"
#include "toolkit/w4.h"

class FormTest : public ::testing::Test {
 protected:
  // The form's inner area starts at screen row kTop, column kLeft.
  static constexpr int kTop = 3, kLeft = 10;

  // The day the forms take as today: two-digit years go to the century
  // nearest to it.
  static constexpr ClockReading kToday{2026, 12, 25, 10, 0, 0};

  void SetUp() override {
    clock_set_fixed(&kToday);
    script_start();
    w4reset_all();
    g4reset_fields();
    window_ = w4box_new(kTop - 1, kLeft - 1, kTop + 12, kLeft + 60);
    w4edge_chars(kDoubleBorder, 7);
    w4show(window_);
  }
  void TearDown() override {
    script_stop();
    w4reset_all();
    g4reset_fields();
    clock_set_fixed(nullptr);
  }

  // Reads the form with these keys queued; -1 when the keys ran out first.
  int read(std::initializer_list<int> keys) {
    script_keys(keys);
    try {
      return g4run_form();
    } catch (const ScriptEnded&) {
      return -1;
    }
  }
  int read_typed(const std::string& text, std::initializer_list<int> then = {}) {
    script_type(text);
    return read(then);
  }
  // Screen text of the form's row `row` from column `column`.
  static std::string at(int row, int column, int count) {
    return screen_text(kTop + row, kLeft + column, count);
  }
  static bool cursor_at(int row, int column) {
    return video_cursor_row() == kTop + row && video_cursor_column() == kLeft + column;
  }

  int window_ = -1;
};
