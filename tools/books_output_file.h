// A file written whole or not at all: the bytes go to a temporary file beside
// the target, which takes the target's name only when commit() succeeds. A
// failed or abandoned write leaves nothing behind, and an earlier file of
// that name stays as it was.
#pragma once

#include <string>
#include <string_view>

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Makes the temporary file (mode 0644 less the umask). False with a reason.
  bool open(const std::string& target, std::string* error);
  // The temporary file's path, for libraries that write to a path of their own.
  const std::string& temporary_path() const { return temporary_; }
  bool write(std::string_view bytes, std::string* error);
  // Flushes to the disk and renames over the target. False with a reason.
  bool commit(std::string* error);

 private:
  void abandon();
  std::string target_, temporary_;
  int fd_ = -1;
};
