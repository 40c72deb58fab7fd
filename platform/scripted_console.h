// The scripted console that tests drive: keys come from a queue, the screen is
// read back from video memory as text and attributes, handle 1 output is kept.
//
// When the queue runs dry kbd_read throws ScriptEnded, so a test can end a run
// from any depth; everything above must release what it holds through RAII.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct ScriptEnded {};

// Starts a scripted run: clears video memory, the queue and the captured output.
void script_start();
// Queues keys: DOS codes, and text whose every byte is one key.
void script_keys(std::initializer_list<int> keys);
void script_type(std::string_view text);
int script_keys_left();
// Stops scripting (kbd_read then fails as in a run with no input).
void script_stop();

// Row of video memory as UTF-8 (code page 437 glyphs), trailing blanks kept.
std::string screen_row(int row);
// `count` cells from (row, column) as UTF-8.
std::string screen_text(int row, int column, int count);
uint8_t screen_attr(int row, int column);
uint8_t screen_char(int row, int column);
// The whole screen, rows joined with '\n' (for failure messages).
std::string screen_dump();
// Bytes written to handle 1 since script_start (or script_forget_stdout).
std::string script_stdout();
// Lets go of the bytes kept so far (a long run keeps only what it reads).
void script_forget_stdout();
