/*
 * Makes the demo books once per process, copies them afresh for an input, feeds the keys to the
 * program and checks the tables it leaves. A run can end by the menus returning, by ScriptEnded or
 * by a jump out of exit, and the three paths meet at the same teardown. That teardown closes the
 * tables before books_check starts the engine again on the work folder.
 */
#include "fuzz/key_stream_session.h"

#include <setjmp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/d4.h"
#include "engine/e4error.h"
#include "platform/dos_handles.h"
#include "platform/scripted_console.h"
#include "tools/books_check.h"
#include "tools/books_demo.h"
#include "toolkit/w4.h"

namespace fs = std::filesystem;

namespace {

sigjmp_buf g_program_ended;
bool g_running = false;

constexpr long kDemoPostings = 40;

// For the removal at the end of the process (a name that outlives the
// function-local path).
std::string g_scratch;

// A 0 byte followed by b gives b << 8, so 0, 59 becomes 15104. A 0 as the last byte has no
// follower and goes in as key 0.
std::vector<int> keys_of(const uint8_t* data, size_t size) {
  std::vector<int> keys;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      keys.push_back(int(data[++i]) << 8);
    } else {
      keys.push_back(data[i]);
    }
  }
  return keys;
}

}  // namespace

extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status) {
  // Outside a run the flag is false and the real exit is called.
  if (g_running) siglongjmp(g_program_ended, 1);
  __real_exit(status);
}

const fs::path& key_stream_scratch(const char* name) {
  // The static is built once, so the name given at the first call fixes the folder for the whole
  // process.
  static const fs::path dir = [name] {
    const fs::path d = fs::temp_directory_path() / (std::string(name) + "." + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d / "template");
    const fs::path home = fs::current_path();
    fs::current_path(d / "template");
    std::string error;
    d4engine_start();
    if (!make_demo_books(kDemoPostings, &error)) {
      std::fprintf(stderr, "%s: demo books: %s\n", name, error.c_str());
      std::abort();
    }
    d4close_every();
    fs::current_path(home);
    g_scratch = d.string();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(g_scratch, ec);
    });
    return d;
  }();
  return dir;
}

bool run_key_stream(const KeyStreamProgram& program, const uint8_t* data, size_t size) {
  const fs::path& base = key_stream_scratch(program.name);
  const fs::path work = base / "work";
  const fs::path home = fs::current_path();
  fs::remove_all(work);
  fs::copy(base / "template", work);
  fs::current_path(work);

  script_start();
  w4reset_all();
  w4install_error_window();
  if (!program.start()) std::abort();
  for (const int key : keys_of(data, size)) script_keys({key});
  g_running = true;
  // Gives 0 on the way in and 1 when __wrap_exit jumps back; the second return skips the try block
  // and goes on to the teardown.
  if (sigsetjmp(g_program_ended, 1) == 0) {
    try {
      program.run();
    } catch (const ScriptEnded&) {
    }
  }
  g_running = false;
  d4close_every();
  dos_close_printer();
  script_stop();
  w4reset_all();
  e4set_error_hook(nullptr);

  d4engine_start();
  const books_check_result checked = books_check();
  d4close_every();
  fs::current_path(home);
  for (const books_fault& fault : checked.faults)
    std::fprintf(stderr, "%s: %s\n", fault.file.c_str(), fault.what.c_str());
  return checked.faults.empty();
}
