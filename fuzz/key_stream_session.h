// One run of a program's screens under random keys, for the key-stream fuzz
// targets: a scratch copy of small demo books as the current folder, the
// input as the keyboard (a byte a key; a 0 byte and the next make an
// extended key), the program run until the keys run out or it ends, then
// everything reset and `books check` run over the copy.
//
// The program's own ends (Quit, a fatal error) call exit(): a target that
// uses this is linked with exit wrapped (-Wl,--wrap=exit), and the wrapper
// here jumps back into the run, so that one run of keys is one input. What
// the jump skips is reset before the next input (the toolkit, the console,
// the engine, the printer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

struct KeyStreamProgram {
  const char* name;     // the target's, for its scratch folder and messages
  bool (*start)();      // starts the engine and opens the books; false aborts the run
  void (*run)();        // the program's menus
};

// The scratch folder of this process: the demo books, made at the first
// call, stand in its "template" folder, each input's copy in "work". It goes
// when the process ends.
const std::filesystem::path& key_stream_scratch(const char* name);

// Runs `data` as keys through `program` on a fresh copy of the demo books.
// The faults `books check` finds are printed; true when there are none. The
// current folder is the caller's again at the end; the copy stays in
// key_stream_scratch(program.name) / "work" until the next run.
bool run_key_stream(const KeyStreamProgram& program, const uint8_t* data, size_t size);
