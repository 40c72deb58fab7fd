// Where kbd_read takes its keys from in each console mode, and the pieces of
// console state the platform files share. Internal to the platform layer.
#pragma once

#include "platform/console.h"

// Scripted mode: the next queued key; throws ScriptEnded when none is left.
int script_next_key();
// Redirected mode: the next key from standard input's bytes (0 then the scan
// code for an extended key); at the end of input ends the program.
int redirected_next_key();
// Terminal mode: the next decoded key from the terminal.
int terminal_next_key();

// Switches to scripted mode (script_start) or back to no mode (script_stop).
void console_enter_scripted();
void console_leave_scripted();
// True when handle 1 output goes to standard output as bytes.
bool console_stdout_redirected();
// Runs the end-of-input hook once, reports on standard error, exits with 2.
[[noreturn]] void console_end_of_input();
// Scripted mode: keeps handle 1 output for script_stdout.
void script_capture_stdout(const char* bytes, int count);
