// The books tool as a whole: parses the command line, validates and enters
// the directory, starts the engine, runs one command and reports.
//
// Messages for the user go to `out`, faults and errors to `err`; engine errors
// go through the engine's error hook (standard error by default). The working
// directory is restored before returning.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// `words` are the arguments after the program name. Returns the exit status:
// 0 done (or books sound), 1 the command failed or found faults, 2 bad usage.
int books_run(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
