// Fuzzes opening a table file through the engine: any bytes must give the
// damage error (and leave the file exactly as it was) or a table whose every
// record and field can be read, walked both ways, changed and appended to
// without a crash.
//
// Built and run by scripts/fuzz; its saved inputs are replayed as a test.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/d4.h"
#include "engine/e4error.h"

namespace {

int g_errors = 0;
bool g_only_damage = true;

void count_error(int number, const char*, const char*) {
  ++g_errors;
  if (number != static_cast<int>(E4::data_corrupt)) g_only_damage = false;
}

std::vector<uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    const std::filesystem::path f =
        std::filesystem::temp_directory_path() / ("dbf_open_fuzz." + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f.string();
  }();
  const std::string path = folder + "/FUZZ.DBF";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  d4engine_start();
  e4set_error_hook(count_error);
  g_errors = 0;
  g_only_damage = true;
  const int table = d4open_table((folder + "/FUZZ").c_str());
  if (table < 0) {
    d4close_every();
    const std::vector<uint8_t> after = read_all(path);
    if (!g_only_damage || g_errors != 1) std::abort();
    if (after != std::vector<uint8_t>(data, data + size)) std::abort();
    return 0;
  }
  // A table that opens must work: read every field of every record, both ways.
  std::vector<int> fields;
  for (int f = table * 128; f < table * 128 + 128 && f4type(f) != '\0'; ++f) fields.push_back(f);
  g_errors = 0;
  for (int rc = d4first_record(); rc == r4success && !d4at_end(); rc = d4step(1))
    for (int f : fields) {
      f4as_text(f);
      f4as_double(f);
    }
  for (int rc = d4last_record(); rc == r4success; rc = d4step(-1)) d4is_deleted();
  if (g_errors != 0) std::abort();
  if (d4record_count() > 0) {
    d4goto_record(1);
    for (int f : fields) f4put_text(f, "1");
    d4write_record();
  }
  d4blank_record();
  d4add_record();
  d4close_every();
  return 0;
}
