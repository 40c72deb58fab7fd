/*
 * Checks the 80 by 25 cell screen by writing through the video calls and reading single cells
 * back. The screen and cursor are shared between tests, so those that check cell contents reset
 * first.
 */
#include "platform/video.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Video, ResetBlanksGreyOnBlackAndHomesTheCursor) {
  // Cells, cursor and shape are changed beforehand so that the checks can't pass on untouched
  // defaults.
  video_put(3, 3, 'x', 30);
  video_set_cursor(5, 5);
  video_set_cursor_shape(4, 7);
  video_reset();
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c) {
      ASSERT_EQ(video_cell(r, c).ch, ' ');
      ASSERT_EQ(video_cell(r, c).attr, 7);
    }
  EXPECT_EQ(video_cursor_row(), 0);
  EXPECT_EQ(video_cursor_column(), 0);
  EXPECT_EQ(video_cursor_shape_start(), 6);
  EXPECT_EQ(video_cursor_shape_end(), 7);
  EXPECT_EQ(video_columns(), 80);
  EXPECT_EQ(video_rows(), 25);
  EXPECT_EQ(video_mode(), 3);
}

TEST(Video, WritesOffTheScreenAreCutNotWrapped) {
  video_reset();
  video_write(0, 75, "abcdefghij", 10, 30);
  EXPECT_EQ(video_cell(0, 75).ch, 'a');
  EXPECT_EQ(video_cell(0, 79).ch, 'e');
  EXPECT_EQ(video_cell(1, 0).ch, ' ');
  // x and y fall on columns -2 and -1, leaving z for column 0.
  video_write(2, -2, "xyz", 3, 30);
  EXPECT_EQ(video_cell(2, 0).ch, 'z');
  video_write(25, 0, "q", 1, 30);
  video_write(-1, 0, "q", 1, 30);
  video_put(24, 80, 'q', 30);
  // Only rows 20 to 24 and columns 70 to 79 of this rectangle exist.
  video_fill(20, 70, 40, 100, '#', 112);
  EXPECT_EQ(video_cell(24, 79).ch, '#');
  EXPECT_EQ(video_cell(24, 79).attr, 112);
  EXPECT_EQ(video_cell(19, 79).ch, ' ');
  // Off-screen reads are blanks.
  EXPECT_EQ(video_cell(25, 0).ch, ' ');
}

TEST(Video, SaveAndRestoreARectangleClippedAtTheEdge) {
  video_reset();
  video_fill(22, 76, 24, 79, 'o', 0x1E);
  const int rows = 5, cols = 6;  // rows 22-26, columns 76-81: partly off the screen
  // The buffer covers the whole rectangle, 30 cells, including those off the screen; index 4 is
  // therefore column 80 of the first row.
  std::vector<VideoCell> saved(rows * cols);
  video_save(22, 76, 26, 81, saved.data());
  EXPECT_EQ(saved[0].ch, 'o');
  EXPECT_EQ(saved[4].ch, ' ');  // column 80
  // Wiping the screen means the 'o' cells found afterwards can only come from the buffer.
  video_fill(0, 0, 24, 79, ' ', 7);
  video_restore(22, 76, 26, 81, saved.data());
  EXPECT_EQ(video_cell(24, 79).ch, 'o');
  EXPECT_EQ(video_cell(24, 79).attr, 0x1E);
  EXPECT_EQ(video_cell(21, 79).ch, ' ');
}

TEST(Video, EveryChangeRaisesTheGeneration) {
  // Only growth is compared, and g is read again before each call so that each must raise it by
  // itself.
  uint64_t g = video_generation();
  video_put(0, 0, 'a', 7);
  EXPECT_GT(video_generation(), g);
  g = video_generation();
  video_set_cursor(1, 1);
  EXPECT_GT(video_generation(), g);
  g = video_generation();
  video_set_cursor_shape(4, 7);
  EXPECT_GT(video_generation(), g);
}

}  // namespace
