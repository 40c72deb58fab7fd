/*
 * Carries one command line through to an exit code. Extra commands branch off at once; the rest
 * are parsed, their directory is made or checked and then entered, the engine is started, and one
 * run_ function does the work. That order matters, because the run_ functions take no directory
 * and expect the books in the current one with the engine running. Results go to out and
 * complaints to err.
 */
#include "tools/books_run.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "data/book_files.h"
#include "engine/d4.h"
#include "engine/e4error.h"
#include "tools/books_check.h"
#include "tools/books_command_line.h"
#include "tools/books_demo.h"
#include "tools/books_extras.h"
#include "tools/books_reindex.h"
#include "tools/books_session.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
// Kept for a command line that does not parse; a command that was understood but could not be
// carried out gives kExitFailed.
constexpr int kExitUsage = 2;

// New books may make their directory; the other commands need it to exist.
bool prepare_directory(const books_command& command, std::ostream& err) {
  const std::filesystem::path dir(command.directory);
  std::error_code ec;
  // The error_code form does not throw, so a path that does not exist is an ordinary answer here
  // and is dealt with below.
  const auto status = std::filesystem::status(dir, ec);
  const bool makes_books = command.kind == books_command_kind::new_books ||
                           command.kind == books_command_kind::demo;
  if (std::filesystem::exists(status)) {
    if (!std::filesystem::is_directory(status)) {
      err << "books: " << command.directory << ": not a directory\n";
      return false;
    }
    return true;
  }
  if (!makes_books) {
    err << "books: " << command.directory << ": no such directory\n";
    return false;
  }
  // Makes missing parent directories too. ec may still hold the "not found" from status above; a
  // successful call clears it, so the test that follows sees only this call's result.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    err << "books: " << command.directory << ": cannot create the directory: " << ec.message()
        << "\n";
    return false;
  }
  return true;
}

void print_faults(const std::vector<books_fault>& faults, std::ostream& err) {
  for (const books_fault& fault : faults) err << fault.file << ": " << fault.what << "\n";
}

int run_new(std::ostream& out, std::ostream& err) {
  std::string error;
  if (!create_new_books(&error)) {
    err << "books new: " << error << "\n";
    return kExitFailed;
  }
  out << "new books made: " << book_file_names().size() << " files\n";
  return kExitDone;
}

int run_demo(long postings, std::ostream& out, std::ostream& err) {
  std::string error;
  if (!make_demo_books(postings, &error)) {
    err << "books demo: " << error << "\n";
    return kExitFailed;
  }
  out << "demo books made\n";
  return kExitDone;
}

int run_check(std::ostream& out, std::ostream& err) {
  const books_check_result result = books_check();
  if (result.faults.empty()) {
    out << "books sound: " << result.records << " records\n";
    return kExitDone;
  }
  print_faults(result.faults, err);
  if (result.faults_left_out > 0) {
    err << "... and " << result.faults_left_out << " faults more\n";
  }
  // The list may be cut short, so the total adds the faults left out: 20 listed and 5 left out are
  // reported as 25.
  const size_t total = result.faults.size() + static_cast<size_t>(result.faults_left_out);
  err << "books check: " << total << (total == 1 ? " fault\n" : " faults\n");
  return kExitFailed;
}

int run_reindex(std::ostream& out, std::ostream& err) {
  const books_reindex_result result = books_reindex();
  // Notes come before the test for faults, so that indexes made anew are reported even when
  // another one failed.
  for (const std::string& note : result.notes) out << note << "\n";
  if (!result.faults.empty()) {
    print_faults(result.faults, err);
    err << "books reindex: not every index was rebuilt\n";
    return kExitFailed;
  }
  // What a rebuild cannot mend (a table's own damage) is still there: say so.
  const books_check_result left = books_check();
  // Success therefore needs two things: no fault from the reindexing itself, and none from a full
  // check of the books afterwards.
  if (!left.faults.empty()) {
    print_faults(left.faults, err);
    const size_t total = left.faults.size() + static_cast<size_t>(left.faults_left_out);
    err << "books reindex: indexes rebuilt, but " << total
        << (total == 1 ? " fault is" : " faults are") << " left that reindexing cannot mend\n";
    return kExitFailed;
  }
  out << "indexes rebuilt\n";
  return kExitDone;
}

}  // namespace

int books_run(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  // The first word alone decides this, before any parsing. Such a command gets all the words, its
  // own name included, and starts with no directory entered and no engine started here.
  if (!words.empty() && books_extras_command(words[0])) return books_extras_run(words, out, err);
  books_command command;
  std::string error;
  if (!books_parse_command_line(words, &command, &error)) {
    err << "books: " << error << "\n" << books_usage();
    return kExitUsage;
  }
  // Has to come before entering, since the directory for new or demo books may not exist until
  // this call makes it.
  if (!prepare_directory(command, err)) return kExitFailed;
  WorkingDirectory here;
  std::error_code ec;
  if (!here.enter(command.directory, &ec)) {
    err << "books: " << command.directory << ": cannot enter: " << ec.message() << "\n";
    return kExitFailed;
  }
  // Started only after the directory is entered, as tables are opened by bare name. Being declared
  // after here, it is also destroyed before it, on every return below.
  EngineSession engine(&err);
  if (!engine.ok) {
    err << "books: the data engine did not start\n";
    return kExitFailed;
  }
  switch (command.kind) {
    case books_command_kind::new_books:
      return run_new(out, err);
    case books_command_kind::demo:
      return run_demo(command.postings, out, err);
    case books_command_kind::check:
      return run_check(out, err);
    case books_command_kind::reindex:
      return run_reindex(out, err);
  }
  // Reached only if kind matches none of the cases; a new kind needs its own case above or it ends
  // here as a failure without a message.
  return kExitFailed;
}
