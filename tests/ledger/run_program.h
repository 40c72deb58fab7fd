// Runs a program or a reader script in a child process through /bin/sh, in a
// given directory, with standard input from a file, and catches its standard
// output and exit status. The child has no controlling terminal, whether or
// not the tests were started from one: the programs run as they do on a
// build machine, and draw nothing on the terminal of whoever runs the tests.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/shell_quote.h"

namespace ledger_test {

using plaxon_test::shell_quoted;

struct ProgramRun {
  int status = -1;  // exit status; -1 when it did not run or was killed
  std::string out;
};

// `command` as a shell command line of its own session, away from any
// controlling terminal; the exit status is the command's.
inline std::string detached(const std::string& command) {
  return "setsid -w /bin/sh -c " + shell_quoted(command);
}

// `command` is a shell command line; paths in it go through shell_quoted,
// since the scratch folder and the checkout may be anywhere.
inline ProgramRun run_program(const std::string& command) {
  ProgramRun r;
  FILE* pipe = popen(detached(command).c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int raw = pclose(pipe);
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  return r;
}

inline std::string source_file(const char* relative) {
  return std::string(PLAXON_SOURCE_DIR) + "/" + relative;
}
inline std::string built_program(const char* relative) {
  return std::string(PLAXON_BINARY_DIR) + "/" + relative;
}

}  // namespace ledger_test
