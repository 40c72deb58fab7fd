/*
 * Scope guards for one command: each notes what it replaces, the current directory or the engine's
 * error hook, and its destructor puts that back. The hooks are plain functions with no object to
 * reach, so their state sits in file-level variables and one session and one catcher at a time is
 * the limit. A catcher made during a session must end before it, or the hooks go back in the wrong
 * order.
 */
#include "tools/books_session.h"

#include "engine/d4.h"
#include "engine/e4error.h"

bool WorkingDirectory::enter(const std::filesystem::path& dir, std::error_code* ec) {
  // Saved before the move; if either step fails entered_ stays false and the destructor moves
  // nothing.
  previous_ = std::filesystem::current_path(*ec);
  if (*ec) return false;
  std::filesystem::current_path(dir, *ec);
  entered_ = !*ec;
  return entered_;
}

bool WorkingDirectory::enter_folder(const std::string& dir, std::string* error) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec) && enter(dir, &ec)) return true;
  *error = dir + ": no such folder";
  return false;
}

WorkingDirectory::~WorkingDirectory() {
  if (entered_) {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
}

namespace {

std::ostream* engine_messages = nullptr;
e4error_hook hook_before_session = nullptr;

void write_engine_message(int number, const char* text, const char* detail) {
  *engine_messages << "Error Number: " << number << "  " << text << "  " << detail << "\n"
                   << std::flush;
}

}  // namespace

EngineSession::EngineSession(std::ostream* messages) {
  if (messages != nullptr) {
    engine_messages = messages;
    hook_before_session = e4set_error_hook(write_engine_message);
    hooked_ = true;
  }
  ok = d4engine_start() >= 0;
}

EngineSession::~EngineSession() {
  // Closing comes before the hook is put back, so messages raised by closing still reach the
  // session's stream.
  d4close_every();
  if (hooked_) {
    e4set_error_hook(hook_before_session);
    engine_messages = nullptr;
  }
}

namespace {

std::string& last_error() {
  static std::string text;
  return text;
}

e4error_hook previous_hook = nullptr;

void catch_error(int, const char* text, const char* detail) {
  last_error() = text != nullptr ? text : "error";
  if (detail != nullptr && *detail != '\0') last_error() += std::string(": ") + detail;
}

}  // namespace

EngineErrorCatcher::EngineErrorCatcher() {
  last_error().clear();
  previous_hook = e4set_error_hook(catch_error);
}

EngineErrorCatcher::~EngineErrorCatcher() { e4set_error_hook(previous_hook); }

const std::string& EngineErrorCatcher::last() { return last_error(); }
