// A scripted screen with the window and menu pools reset, for the window,
// menu and error-window tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripted_console.h"
#include "platform/video.h"
#include "toolkit/w4.h"

class WindowScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script_start();
    w4reset_all();
  }
  void TearDown() override {
    script_stop();
    w4reset_all();
  }

  // Every cell of the screen, to compare before and after.
  static std::vector<VideoCell> snapshot() {
    std::vector<VideoCell> cells(kScreenRows * kScreenCols);
    video_save(0, 0, kScreenRows - 1, kScreenCols - 1, cells.data());
    return cells;
  }
  static bool same(const std::vector<VideoCell>& a, const std::vector<VideoCell>& b) {
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
    return true;
  }
  // Fills the screen with a pattern that no window draws.
  static void paint_pattern() {
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenCols; ++c)
        video_put(r, c, static_cast<uint8_t>('a' + (r + c) % 26), static_cast<uint8_t>(1 + (r * 7 + c) % 100));
  }
  // The attribute of every cell of a run, or -1 when they differ.
  static int run_attr(int row, int column, int count) {
    const int a = screen_attr(row, column);
    for (int c = column; c < column + count; ++c)
      if (screen_attr(row, c) != a) return -1;
    return a;
  }
};
