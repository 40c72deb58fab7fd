// Fuzzes the extrarep program's screens with random keys: a scratch copy of
// small demo books, its menu, settings screen and reports run with the input
// as the keyboard (a byte a key; a 0 byte and the next make an extended key).
// When the keys run out or the program ends, `books check` must find the
// books sound, and every file but the options record (OPTION2.DBF and
// OPT2.NDX) and the printer spool must be exactly as it was: extrarep
// changes nothing else, whatever the user does at the keyboard.
//
// The program's own ends (Quit, Esc, a fatal error) call exit(): the build
// links this target with exit wrapped (-Wl,--wrap=exit), and the wrapper
// jumps back here, so that one run of keys is one input.
#include <setjmp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/d4.h"
#include "engine/e4error.h"
#include "extrarep/report_texts.h"
#include "extrarep/reports_menu.h"
#include "extrarep/start_up.h"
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

// The scratch folder, for its removal at the end of the process (a name
// that outlives the function-local books below).
std::string g_scratch;

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files extrarep must leave alone, by name, with their bytes.
std::map<std::string, std::string> untouchable(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "OPTION2.DBF" && name != "OPT2.NDX" && name != "PRINTER.PRN")
      files[name] = bytes_of(entry.path());
  }
  return files;
}

struct Template {
  fs::path dir;
  std::map<std::string, std::string> files;
};

// Small demo books, made once per process; every input starts from a copy.
const Template& template_books() {
  static const Template made = [] {
    Template t;
    t.dir = fs::temp_directory_path() / ("extrarep_key_stream_fuzz." + std::to_string(::getpid()));
    fs::remove_all(t.dir);
    fs::create_directories(t.dir / "template");
    const fs::path home = fs::current_path();
    fs::current_path(t.dir / "template");
    std::string error;
    d4engine_start();
    if (!make_demo_books(kDemoPostings, &error)) {
      std::fprintf(stderr, "extrarep_key_stream_fuzz: demo books: %s\n", error.c_str());
      std::abort();
    }
    d4close_every();
    fs::current_path(home);
    t.files = untouchable(t.dir / "template");
    // The scratch folder goes with the process.
    g_scratch = t.dir.string();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(g_scratch, ec);
    });
    return t;
  }();
  return made;
}

}  // namespace

// What the jump skips (the program's own exit) is never freed: the leak
// check would report it after every run that quits.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (g_running) siglongjmp(g_program_ended, 1);
  __real_exit(status);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Template& base = template_books();
  const fs::path work = base.dir / "work";
  const fs::path home = fs::current_path();
  fs::remove_all(work);
  fs::copy(base.dir / "template", work);
  fs::current_path(work);

  script_start();
  w4reset_all();
  w4install_error_window();
  // extrarep's own capacities (extra_start_up).
  d4engine_start_sized(3, 8, 50, 1000, 200000);
  if (!open_extra_books()) std::abort();
  use_extrarep_report_texts();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) script_keys({int(data[++i]) << 8});
    else script_keys({int(data[i])});
  }
  g_running = true;
  if (sigsetjmp(g_program_ended, 1) == 0) {
    try {
      extra_reports_menu();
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
  bool sound = checked.faults.empty();
  for (const books_fault& fault : checked.faults)
    std::fprintf(stderr, "%s: %s\n", fault.file.c_str(), fault.what.c_str());
  for (const auto& [name, bytes] : untouchable(work)) {
    const auto was = base.files.find(name);
    if (was == base.files.end() || was->second != bytes) {
      std::fprintf(stderr, "%s: changed by extrarep\n", name.c_str());
      sound = false;
    }
  }
  if (!sound) std::abort();
  return 0;
}
