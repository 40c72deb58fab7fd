// What every books command that works on a set of books needs around it:
// the books' directory entered for the command's life, and the data engine
// started and every table closed again, whichever way the command ends.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

// Enters a directory for the life of the object and goes back afterwards.
class WorkingDirectory {
 public:
  bool enter(const std::filesystem::path& dir, std::error_code* ec);
  // Enters the folder of a command's books; false with "DIR: no such folder"
  // when it is not a folder that can be entered.
  bool enter_folder(const std::string& dir, std::string* error);
  ~WorkingDirectory();

 private:
  std::filesystem::path previous_;
  bool entered_ = false;
};

// Starts the engine; closes whatever it still holds at the end. Given a
// stream, the engine's own messages go there while the session lasts, each on
// a line of its own, in turn with the command's faults.
class EngineSession {
 public:
  explicit EngineSession(std::ostream* messages = nullptr);
  ~EngineSession();
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;
  bool ok = false;

 private:
  bool hooked_ = false;
};

// Catches the engine's error reports for the life of the object, in place of
// the default that writes each to standard error: a command then says what
// went wrong in one message of its own.
class EngineErrorCatcher {
 public:
  EngineErrorCatcher();
  ~EngineErrorCatcher();
  EngineErrorCatcher(const EngineErrorCatcher&) = delete;
  EngineErrorCatcher& operator=(const EngineErrorCatcher&) = delete;
  // The last error reported ("File in use by another program: PLAXON3.DBF"),
  // or "" when there was none.
  static const std::string& last();
};
