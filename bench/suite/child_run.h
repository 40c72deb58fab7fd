// Runs a program as a child process, as a user would: in a folder, with
// standard input from a file (a key file for the programs) and standard
// output to a file; times it and samples its memory while it runs.
#pragma once

#include <string>
#include <vector>

#include "bench/suite/process_memory.h"

namespace suite {

struct ChildRun {
  bool ok = false;         // it ran and ended with status 0
  double seconds = 0;      // wall time, start to end
  double cpu_seconds = 0;  // user + system
  MemoryPeak memory;
};

// argv[0] is the program's path. `input` and `output` may be empty (then
// /dev/null).
ChildRun run_child(const std::vector<std::string>& argv, const std::string& folder,
                   const std::string& input = "", const std::string& output = "");

}  // namespace suite
