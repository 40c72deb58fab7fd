// Scratch books for the extrarep tests: the report fixture's books, opened
// again as extrarep's start-up opens them (its engine capacities and attach
// orders) with extrarep's texts in the report frame. Expected outputs are
// text files in tests/extrarep/expected/, in the form the report fixture
// describes.
#pragma once

#include <string>
#include <string_view>

#include "data/book_files.h"
#include "engine/d4.h"
#include "extrarep/report_texts.h"
#include "extrarep/start_up.h"
#include "reports/report_frame.h"
#include "tests/ledger/run_program.h"
#include "tests/reports/report_fixture.h"

namespace extrarep_test {

using namespace report_test;
using ledger_test::ProgramRun;
using ledger_test::built_program;
using ledger_test::run_program;
using ledger_test::shell_quoted;
using ledger_test::source_file;
namespace fs = std::filesystem;

class ExtraTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    reopen_as_extrarep();
    use_extrarep_report_texts();
  }

  // Empty books in place of the test's, opened as extrarep opens them.
  static void fresh_books() {
    d4close_every();
    for (const std::string& file : book_file_names()) std::filesystem::remove(file);
    d4engine_start();
    std::string error;
    ASSERT_TRUE(create_new_books(&error)) << error;
    reopen_as_extrarep();
  }

  static void reopen_as_extrarep() {
    d4close_every();
    ASSERT_EQ(d4engine_start_sized(3, 8, 50, 1000, 200000), 0);
    ASSERT_TRUE(open_extra_books());
  }

  // Runs a report body as its menu item does, through the settings screen
  // (left unchanged) and then `keys`.
  template <void (*Body)()>
  static ReportRun run_extra(std::string_view keys = "") {
    return run_report_keys([] { run_report(Body); }, keys);
  }
};

inline std::string expected(const std::string& name) {
  return expected_stream(name, "tests/extrarep/expected");
}

// Compares a stream with an expected file, showing both line by line.
inline void expect_stream(const std::string& actual, const std::string& file) {
  const std::string want = expected(file);
  EXPECT_EQ(actual, want) << "expected (" << file << "):\n"
                          << readable(want) << "\nactual:\n"
                          << readable(actual);
}

}  // namespace extrarep_test
