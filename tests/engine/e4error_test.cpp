// The error table, the hook, and the fatal errors that end the program.
#include <sys/wait.h>

#include <cstdlib>
#include <new>

#include "tests/engine/table_fixture.h"

namespace table_test {
namespace {

// The two lookups take different arguments: e4text the enumerator, e4is_fatal the plain number.
// The trace names the error number of a failing row.
TEST(ErrorTable, NumbersHaveTheirTextsAndOnlyThreeAreFatal) {
  const struct {
    E4 error;
    const char* text;
    bool fatal;
  } cases[] = {
      {E4::open, "Opening File", false},
      {E4::lock, "File in use by another program", false},
      {E4::field_overflow, "Value too large for field", false},
      {E4::data_corrupt, "Data File is Damaged", false},
      {E4::index_corrupt, "Index File is Damaged", false},
      {E4::memory, "Out of Memory", true},
      {E4::capacity, "Engine Capacity Exceeded", true},
      {E4::internal, "Internal Engine Error", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.error));
    EXPECT_STREQ(e4text(c.error), c.text);
    EXPECT_EQ(e4is_fatal(int(c.error)), c.fatal);
  }
}

TEST(ErrorHook, ReportGoesThroughTheHookOnceAndReturnsTheNegativeNumber) {
  // The list of reports outlives a single test, so it is emptied before the count of one is
  // checked.
  reported().clear();
  // Setting a hook returns the one it replaces, with null standing for the default. The default
  // must therefore be in force when this test begins, and the last line puts it back.
  EXPECT_EQ(e4set_error_hook(catch_error), nullptr);
  EXPECT_EQ(e4report(E4::lock, "PLAXON3.DBF"), -100);
  ASSERT_EQ(reported().size(), 1u);
  EXPECT_EQ(reported()[0].number, 100);
  EXPECT_EQ(reported()[0].detail, "PLAXON3.DBF");
  EXPECT_EQ(e4set_error_hook(nullptr), catch_error);
}

TEST(ErrorHook, DefaultHookWritesTheLineToStandardError) {
  // Null selects the default hook, whatever an earlier test installed.
  e4set_error_hook(nullptr);
  ::testing::internal::CaptureStderr();
  e4report(E4::data_corrupt, "NAMES2.DBF");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error Number: 300  Data File is Damaged  NAMES2.DBF\n");
}

// It writes to standard error because that is the stream a death test matches against its pattern.
void note_cleanup() { std::fputs("cleanup ran\n", stderr); }

TEST(ErrorHookDeath, FatalErrorsRunTheCleanupThenExitWithStatusOne) {
  // Each round runs in a child process, so the exit and the installed cleanup do not touch this
  // one. The dot in "9.0" stands for the digit that differs between the three numbers, and the
  // pattern wants the error line before the cleanup's.
  for (E4 fatal : {E4::memory, E4::capacity, E4::internal}) {
    EXPECT_EXIT(
        {
          e4set_error_hook(nullptr);
          e4set_fatal_cleanup(note_cleanup);
          e4report(fatal, "X");
        },
        ::testing::ExitedWithCode(1), "Error Number: 9.0 .*\ncleanup ran");
  }
}

// The address sanitizer takes over an allocation that cannot be had (and
// reports it itself, without calling the new handler): there the test calls
// the handler the engine installed, as operator new would.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAXON_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(PLAXON_ADDRESS_SANITIZER)
// A constant tested by an ordinary if, rather than the macro itself, keeps both branches below
// compiled in every build.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(ErrorHookDeath, MemoryThatCannotBeHadIsFatalError900) {
  EXPECT_EXIT(
      {
        d4engine_start();
        e4set_error_hook(nullptr);
        if (kAddressSanitizer) {
          // With no handler installed the block would simply end, and the test would fail because
          // the child did not exit.
          if (std::new_handler handler = std::get_new_handler()) handler();
        } else {
          // 2^62 bytes is still within what a vector may ask for, so the failure comes from
          // operator new and not from a length check. Printing an element keeps the allocation in
          // use.
          std::vector<char> huge(size_t(1) << 62);
          std::printf("%d", huge[12345]);
        }
      },
      ::testing::ExitedWithCode(1), "Error Number: 900  Out of Memory");
}

class CapacityTest : public TableTest {};

TEST_F(CapacityTest, OpeningMoreTablesThanStartedForIsFatal) {
  d4close_every();
  // The first argument, 2, is the number of tables that may be open. Creating three is fine,
  // because creation leaves none open.
  d4engine_start_sized(2, 4, 8, 512, 4096);
  e4set_error_hook(catch_error);
  for (const char* name : {"T1", "T2", "T3"}) ASSERT_EQ(d4create_table(name, {{"A", 'C', 1, 0}}), 0);
  ASSERT_GE(d4open_table("T1"), 0);
  ASSERT_GE(d4open_table("T2"), 0);
  // The exit happens although the test's own hook is installed. No text is expected, only the
  // status.
  EXPECT_EXIT(d4open_table("T3"), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace table_test
