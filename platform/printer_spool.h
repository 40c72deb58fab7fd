// Handle 4, the printer: the spool file PRINTER.PRN in the current directory,
// opened for appending when first written and kept open until closed.
// Internal to the platform layer; docs/printer.md describes the file.
#pragma once

// Appends the bytes; false when the spool cannot be opened or written.
// Only a regular file with one link is opened: a FIFO, a device, a symbolic
// or a hard link under the name is refused.
bool printer_write(const char* bytes, int count);
// Why the last failed write failed, in words naming the file.
const char* printer_error();
void printer_close();
