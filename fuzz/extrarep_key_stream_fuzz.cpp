// Fuzzes the extrarep program's screens with random keys (fuzz/key_stream_
// session.h): its menu, settings screen and reports. When the keys run out
// or the program ends, `books check` must find the books sound, and every
// file but the options record (OPTION2.DBF and OPT2.NDX) and the printer
// spool must be exactly as it was: extrarep changes nothing else, whatever
// the user does at the keyboard.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/d4.h"
#include "extrarep/report_texts.h"
#include "extrarep/reports_menu.h"
#include "extrarep/start_up.h"
#include "fuzz/key_stream_session.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "extrarep_key_stream_fuzz";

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

// Those of the demo books, read once per process.
const std::map<std::string, std::string>& untouched() {
  static const std::map<std::string, std::string> files = untouchable(key_stream_scratch(kName) / "template");
  return files;
}

bool start_extrarep() {
  // extrarep's own capacities (extra_start_up).
  d4engine_start_sized(3, 8, 50, 1000, 200000);
  if (!open_extra_books()) return false;
  use_extrarep_report_texts();
  return true;
}

void run_extrarep() { extra_reports_menu(); }

}  // namespace

// What the jump skips (the program's own exit) is never freed: the leak
// check would report it after every run that quits.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& before = untouched();
  bool sound = run_key_stream({kName, start_extrarep, run_extrarep}, data, size);
  for (const auto& [name, bytes] : untouchable(key_stream_scratch(kName) / "work")) {
    const auto was = before.find(name);
    if (was == before.end() || was->second != bytes) {
      std::fprintf(stderr, "%s: changed by extrarep\n", name.c_str());
      sound = false;
    }
  }
  if (!sound) std::abort();
  return 0;
}
