/*
 * Queues keys for a scripted console and reads them back through the ordinary keyboard call, then
 * checks what screen and handle output leaves behind. The key queue, screen and captured output
 * outlive a single test, so every test calls script_start before anything else.
 */
#include "platform/scripted_console.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/console.h"
#include "platform/dos_handles.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace {

TEST(ScriptedConsole, KeysComeInOrderThenTheScriptEnds) {
  script_start();
  EXPECT_EQ(console_mode(), ConsoleMode::scripted);
  script_keys({key::f1, key::ctrl_home});
  script_type("a\r");
  // Two key codes plus two typed characters: the carriage return counts as one key and reads back
  // as enter.
  EXPECT_EQ(script_keys_left(), 4);
  EXPECT_EQ(kbd_read(), key::f1);
  EXPECT_EQ(kbd_read(), key::ctrl_home);
  EXPECT_EQ(kbd_read(), 'a');
  EXPECT_EQ(kbd_read(), key::enter);
  EXPECT_THROW(kbd_read(), ScriptEnded);
  script_type("\xA4");  // typed bytes are unsigned key codes
  EXPECT_EQ(kbd_read(), 0xA4);
}

TEST(ScriptedConsole, ScreenReadBackAsUtf8AndAttributes) {
  script_start();
  video_write(3, 0, "\xC9\xCD\xBB Total \x9C", 11, 30);
  EXPECT_EQ(screen_text(3, 0, 11), "╔═╗ Total £");
  // The size is in UTF-8 bytes, so the box characters and pound sign count more than once; the 69
  // blanks fill columns 11 to 79.
  EXPECT_EQ(screen_row(3).size(), std::string("╔═╗ Total £").size() + 69);
  EXPECT_EQ(screen_attr(3, 1), 30);
  EXPECT_EQ(screen_char(3, 1), 0xCD);
  EXPECT_EQ(screen_text(3, 78, 5), "  ");  // cut at the edge
  EXPECT_EQ(screen_row(25), "");
  const std::string dump = screen_dump();
  // 25 rows need only 24 line breaks between them.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 24);
}

TEST(ScriptedConsole, StartClearsScreenQueueAndCapturedOutput) {
  script_start();
  script_type("xyz");
  dos_write(kHandleStdout, "hello", 5);
  video_put(0, 0, 'Q', 15);
  script_start();
  EXPECT_EQ(script_keys_left(), 0);
  EXPECT_EQ(script_stdout(), "");
  EXPECT_EQ(screen_char(0, 0), ' ');
}

TEST(ScriptedConsole, HandleOneIsCapturedAndShownAtTheCursor) {
  script_start();
  EXPECT_EQ(dos_write(kHandleStdout, "bye\r\n", 5), 5);
  EXPECT_EQ(script_stdout(), "bye\r\n");
  EXPECT_EQ(screen_text(0, 0, 4), "bye ");
  EXPECT_EQ(video_cursor_row(), 1);
  EXPECT_EQ(video_cursor_column(), 0);
  EXPECT_EQ(dos_write(7, "x", 1), -1);
  EXPECT_EQ(dos_write(kHandleStdout, nullptr, 3), -1);
  EXPECT_EQ(dos_write(kHandleStdout, "x", -1), -1);
}

}  // namespace

namespace {

int swallow_f10_and_upcase(int k) {
  // Returning 0 drops the key, so the read moves on: the first read below skips f10 and gets 'a'
  // (97), returned as 65, 'A'.
  if (k == key::f10) return 0;
  return (k >= 'a' && k <= 'z') ? k - 32 : k;
}

TEST(ScriptedConsole, AKeyFilterSeesEveryKeyAndMaySwallowIt) {
  script_start();
  script_keys({key::f10, 'a', key::f10, key::up});
  EXPECT_EQ(kbd_set_filter(swallow_f10_and_upcase), nullptr);
  EXPECT_EQ(kbd_read(), 'A');
  EXPECT_EQ(kbd_read(), key::up);
  // Removing the filter keeps it from altering keys in later tests.
  EXPECT_EQ(kbd_set_filter(nullptr), swallow_f10_and_upcase);
}

}  // namespace
