// Handle 4, the printer: the spool file PRINTER.PRN in the current directory,
// opened for appending when first written and kept open until closed.
// Internal to the platform layer; docs/printer.md describes the file.
#pragma once

// Appends the bytes; false when the spool cannot be opened or written.
bool printer_write(const char* bytes, int count);
void printer_close();
