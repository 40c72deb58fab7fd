// A temporary directory for one test, removed with everything in it. With
// `enter` the process works in it until the test ends (tests run one at a time).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

class ScratchDir {
 public:
  explicit ScratchDir(bool enter = false) {
    std::string pattern = (std::filesystem::temp_directory_path() / "plaxon-platform-XXXXXX").string();
    // mkdtemp() replaces the X's in place, so it needs a writable buffer with its own terminating
    // NUL.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
    if (enter) {
      // Set only when the directory is entered; an empty previous_ tells the destructor that there
      // is nowhere to go back to.
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~ScratchDir() {
    // The error_code overloads keep a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the directory while the other object still uses it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A file that cannot be opened reads as an empty string.
inline std::string read_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces existing contents; the stream closes on return, so a reader can follow directly.
inline void write_file_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
