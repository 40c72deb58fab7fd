// DOS file handles 1 (standard output, the console stream that reports and
// "bye" use) and 4 (the printer).
//
// Handle 1 on a terminal is written at the cursor into video memory and scrolls
// the screen as DOS console output does; when standard output is redirected the
// bytes go to it unchanged. Handle 4 appends the bytes, exactly as a printer
// would receive them, to the spool file PRINTER.PRN in the current directory.
#pragma once

constexpr int kHandleStdout = 1;
constexpr int kHandlePrinter = 4;

// Returns the bytes written, or -1 for an unknown handle or a failed write.
// Bytes for a redirected standard output and for the printer may be held
// back; dos_flush writes them (the keyboard does before each wait for a key,
// and so does the program's exit).
int dos_write(int handle, const char* bytes, int count);
void dos_flush();
// A line end ("\r\n") and then `count` bytes, exactly as two dos_write
// calls would put them: a report's next line in one call.
int dos_write_line(int handle, const char* bytes, int count);
// Clears the console (the DOS CLS): the screen, or a form feed-free no-op when
// standard output is redirected.
void dos_clear_console();
// Flushes and closes the printer spool (it reopens on the next write).
// False when a write to handle 4 failed since it was last closed: the
// report is not all in the spool (dos_printer_error says why).
bool dos_close_printer();
// Why the last write to handle 4 failed ("PRINTER.PRN is a FIFO: nothing
// was printed"), for the message the report shows; "" once the spool has
// been opened again.
const char* dos_printer_error();
