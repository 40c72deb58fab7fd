// The books tool's commands that take the books elsewhere: to a PDF, to a
// backup and back, to a VAT return, to a plain-text journal. Each has its
// own words and its own --help (books_pdf.h, books_backup.h,
// books_vat_return.h, books_journal.h).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Whether `verb` names one of these commands.
bool books_extras_command(const std::string& verb);
// Runs it: `words` start with the verb. Returns the exit status (0 done,
// 1 failed, 2 bad usage).
int books_extras_run(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
// Their usage lines, for the tool's usage text.
std::string books_extras_usage();
