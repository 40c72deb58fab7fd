// The engine's numbered errors: one table of texts, the hook that shows them
// and the fatal exit.
#include "engine/e4error.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Pairs an error number with the text handed to the hook.
struct ErrorText {
  E4 error;
  const char* text;
};

// e4text() searches this by number, so the order of the entries is free. The size must follow the
// list: one entry too many does not compile, and one too few leaves a zeroed entry whose text is
// null.
constexpr std::array<ErrorText, 17> kErrorTexts{{
    {E4::create, "Creating File"},
    {E4::open, "Opening File"},
    {E4::read, "Reading File"},
    {E4::write, "Writing File"},
    {E4::remove, "Removing or Renaming File"},
    {E4::lock, "File in use by another program"},
    {E4::field_name, "Field Name not Found"},
    {E4::field_overflow, "Value too large for field"},
    {E4::data_corrupt, "Data File is Damaged"},
    {E4::record_number, "Record Number out of Range"},
    {E4::index_corrupt, "Index File is Damaged"},
    {E4::index_missing, "Index File not Open"},
    {E4::expression, "Bad Key Expression"},
    {E4::window, "Illegal Window Reference Number"},
    {E4::memory, "Out of Memory"},
    {E4::capacity, "Engine Capacity Exceeded"},
    {E4::internal, "Internal Engine Error"},
}};

void default_hook(int number, const char* text, const char* detail) {
  std::fprintf(stderr, "Error Number: %d  %s  %s\n", number, text, detail ? detail : "");
  std::fflush(stderr);
}

struct ErrorState {
  e4error_hook hook = default_hook;
  void (*cleanup)() = nullptr;
  bool exiting = false;
};

// Built on the first call, so a hook can be installed even from another file's static initialiser.
ErrorState& state() {
  static ErrorState s;
  return s;
}

}  // namespace

const char* e4text(E4 error) {
  for (const auto& e : kErrorTexts)
    if (e.error == error) return e.text;
  return "Unknown Error";
}

bool e4is_fatal(int number) {
  return number == static_cast<int>(E4::memory) || number == static_cast<int>(E4::capacity) ||
         number == static_cast<int>(E4::internal);
}

// The default hook is returned as nullptr, and nullptr installs it, so a caller can keep the
// result and pass it back later to restore what was there.
e4error_hook e4set_error_hook(e4error_hook hook) {
  e4error_hook previous = state().hook;
  state().hook = hook ? hook : default_hook;
  return previous == default_hook ? nullptr : previous;
}

void e4set_fatal_cleanup(void (*cleanup)()) { state().cleanup = cleanup; }

int e4report(E4 error, const char* detail) {
  const int number = static_cast<int>(error);
  state().hook(number, e4text(error), detail ? detail : "");
  if (e4is_fatal(number)) {
    // A fatal error met while cleaning up must not recurse into the cleanup.
    if (!state().exiting) {
      // Set before the cleanup runs: a fatal error reported from inside it finds the flag true,
      // skips this block and goes straight to the exit.
      state().exiting = true;
      if (auto cleanup = std::exchange(state().cleanup, nullptr)) cleanup();
    }
    std::exit(1);
  }
  // Only errors that are not fatal get here; E4::open, for example, returns -70.
  return -number;
}
