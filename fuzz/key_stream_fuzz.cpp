// Fuzzes the ledger program's screens with random keys: a scratch copy of
// small demo books, the menus run from the main menu with the input as the
// keyboard (a byte a key; a 0 byte and the next make an extended key), and
// when the keys run out or the program ends, `books check` must find the
// books sound: whatever the user does at the keyboard, nothing the program
// writes may leave a table and its indexes apart.
//
// The program's own ends (Quit, a fatal error) call exit(): the build links
// this target with exit wrapped (-Wl,--wrap=exit), and the wrapper jumps
// back here, so that one run of keys is one input. What the jump skips is
// reset before the next input (the toolkit, the console, the engine).
#include <setjmp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/book_files.h"
#include "engine/d4.h"
#include "engine/e4error.h"
#include "ledger/menu_loop.h"
#include "ledger/start_up.h"
#include "platform/scripted_console.h"
#include "tools/books_check.h"
#include "tools/books_demo.h"
#include "toolkit/w4.h"

namespace fs = std::filesystem;

namespace {

sigjmp_buf g_program_ended;
bool g_running = false;

constexpr long kDemoPostings = 40;

// Small demo books, made once per process; every input starts from a copy.
const fs::path& template_books() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("key_stream_fuzz." + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d / "template");
    const fs::path home = fs::current_path();
    fs::current_path(d / "template");
    std::string error;
    d4engine_start();
    if (!make_demo_books(kDemoPostings, &error)) {
      std::fprintf(stderr, "key_stream_fuzz: demo books: %s\n", error.c_str());
      std::abort();
    }
    d4close_every();
    fs::current_path(home);
    return d;
  }();
  return dir;
}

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
  if (g_running) siglongjmp(g_program_ended, 1);
  __real_exit(status);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& base = template_books();
  const fs::path work = base / "work";
  const fs::path home = fs::current_path();
  fs::remove_all(work);
  fs::copy(base / "template", work);
  fs::current_path(work);

  script_start();
  w4reset_all();
  w4install_error_window();
  d4engine_start();
  if (!open_books()) std::abort();
  for (const int key : keys_of(data, size)) script_keys({key});
  g_running = true;
  if (sigsetjmp(g_program_ended, 1) == 0) {
    try {
      run_menus();
    } catch (const ScriptEnded&) {
    }
  }
  g_running = false;
  d4close_every();
  script_stop();
  w4reset_all();
  e4set_error_hook(nullptr);

  d4engine_start();
  const books_check_result checked = books_check();
  d4close_every();
  fs::current_path(home);
  if (!checked.faults.empty()) {
    for (const books_fault& fault : checked.faults)
      std::fprintf(stderr, "%s: %s\n", fault.file.c_str(), fault.what.c_str());
    std::abort();
  }
  return 0;
}
