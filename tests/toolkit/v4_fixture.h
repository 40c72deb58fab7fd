// A scratch table in a temporary folder, browsed and edited through the
// browse and edit screen on the scripted console.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/d4.h"
#include "engine/e4error.h"
#include "platform/keyboard.h"
#include "platform/scripted_console.h"
#include "platform/video.h"
#include "tests/support/shell_quote.h"
#include "toolkit/g4.h"
#include "toolkit/v4.h"
#include "toolkit/w4.h"

namespace v4_test {

struct Person {
  const char* name;
  int age;
  const char* born;  // CCYYMMDD
};

// Field handles of the PEOPLE table, for the form routines.
struct PeopleFields {
  int name = -1, age = -1, born = -1;
};
inline PeopleFields& people() {
  static PeopleFields f;
  return f;
}

inline std::vector<int>& reported_errors() {
  static std::vector<int> e;
  return e;
}
inline void catch_error(int number, const char*, const char*) { reported_errors().push_back(number); }

// The edit form: rows 1-23, columns 0-50; NAME, AGE and BORN at column 20 of
// rows 2, 4 and 6 (screen rows 4, 6, 8; screen column 21).
inline int people_form() {
  w4box_new(1, 0, 23, 50);
  w4edge_chars(kDoubleBorder, 7);
  w4heading(0, -1, " People form ", 7);
  w4keep_image();
  w4show(-1);
  g4drop_fields(0);
  w4text_at(2, 1, "Name");
  g4data_field(2, 20, people().name);
  w4text_at(4, 1, "Age");
  g4data_field(4, 20, people().age);
  w4text_at(6, 1, "Born");
  g4data_field(6, 20, people().born);
  g4template("DD/MM/YY");
  return w4make_current(-1);
}

// The browse list: rows 1-23, every column; 17 records a screen, on window
// rows 3-19 (screen rows 5-21), NAME at screen column 2.
inline int people_list() {
  w4box_new(1, 0, 23, 79);
  w4edge_chars(kDoubleBorder, 7);
  w4heading(0, -1, " People list ", 7);
  w4keep_image();
  w4show(-1);
  g4drop_fields(0);
  w4text_at(1, 1, "Name");
  g4data_field(-1, 1, people().name);
  w4text_at(1, 13, "Age");
  g4data_field(-1, 13, people().age);
  w4text_at(1, 18, "Born");
  g4data_field(-1, 18, people().born);
  return w4make_current(-1);
}

constexpr int kFormNameRow = 4, kFormColumn = 21;
constexpr int kListFirstRow = 5, kListRows = 17, kListNameColumn = 2;

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (home_.empty()) home_ = std::filesystem::current_path();
    // A fresh folder of its own, whoever else uses the temporary folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "plaxon-v4-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "no scratch folder at " << pattern;
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    script_start();
    w4reset_all();
    g4reset_fields();
    reported_errors().clear();
    d4engine_start();
    e4set_error_hook(catch_error);
    v4row_hook(nullptr);
  }
  void TearDown() override {
    script_stop();
    w4reset_all();
    g4reset_fields();
    v4row_hook(nullptr);
    d4close_every();
    e4set_error_hook(nullptr);
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }

  // Starts again from nothing (cases of a table inside one test).
  void fresh() {
    TearDown();
    SetUp();
  }

  // Creates and opens PEOPLE with these records; with_indexes adds NAMEIX
  // (by NAME) and AGEIX (by AGE), leaving record order controlling.
  void make_people(const std::vector<Person>& rows, bool with_indexes = false) {
    ASSERT_EQ(d4create_table("PEOPLE", {{"NAME", 'C', 10, 0}, {"AGE", 'N', 3, 0}, {"BORN", 'D', 8, 0}}), 0);
    ASSERT_GE(d4open_table("PEOPLE"), 0);
    people() = {f4ref("NAME"), f4ref("AGE"), f4ref("BORN")};
    for (const Person& p : rows) {
      d4blank_record();
      f4put_text(people().name, p.name);
      f4put_int(people().age, p.age);
      f4put_text(people().born, p.born);
      ASSERT_EQ(d4add_record(), 0);
    }
    if (with_indexes) {
      ASSERT_GE(i4create("NAMEIX", "NAME"), 0);
      ASSERT_GE(i4create("AGEIX", "AGE"), 0);
      i4make_current(-1);
    }
    d4first_record();
  }

  // Runs the screen with these keys; false when they ran out first (the
  // screen is then left as it was for reading).
  bool run(std::initializer_list<int> keys, bool with_list = true) {
    script_keys(keys);
    try {
      v4table_screen(with_list ? people_list : nullptr, people_form);
      return true;
    } catch (const ScriptEnded&) {
      return false;
    }
  }

  static std::string name_of(long record) {
    d4goto_record(record);
    return f4as_text(people().name);
  }
  static std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // NAME as shown in the edit form, or on a browse row.
  static std::string form_name() { return trimmed(screen_text(kFormNameRow, kFormColumn, 10)); }
  static std::string list_name(int row) {
    return trimmed(screen_text(kListFirstRow + row, kListNameColumn, 10));
  }
  // Where an ASCII text stands on the screen: row * 100 + column, or -1.
  static int place_of(const std::string& text) {
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c + static_cast<int>(text.size()) <= 80; ++c)
        if (screen_text(r, c, static_cast<int>(text.size())) == text) return r * 100 + c;
    return -1;
  }
  static bool screen_has(const std::string& text) {
    return screen_dump().find(text) != std::string::npos;
  }
  // PEOPLE.DBF as Python's dbf module reads it (the tables closed first):
  // one line a record, its deletion mark and then its fields.
  static std::string people_as_dbf_reads() {
    d4close_every();
    const std::string reader = std::string(PLAXON_SOURCE_DIR) + "/tests/engine/read_dbf.py";
    const std::string command = "/usr/bin/python3 " + plaxon_test::shell_quoted(reader) + " PEOPLE.DBF 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
      ::pclose(pipe);
    }
    return out;
  }

  std::filesystem::path home_, dir_;
};

}  // namespace v4_test
