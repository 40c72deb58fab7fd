#include "data/book_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::vector<book_table> make_book_tables() {
  std::vector<book_table> tables;

  // OPTION2: the one options record (OPTION = 1). Record length 177.
  //   OFFSET SIZE FIELD            OFFSET SIZE FIELD
  //        0    1 deletion flag       103    2 FROM_PER  N
  //        1    1 OPTION   N          105    2 TO_PER    N
  //        2   15 YOURN    C          107    2 PAGE      N
  //       17   20 ADD1     C          109    1 PRADD     N
  //       37   20 ADD2     C          110    1 PAUSE     N
  //       57   20 ADD3     C          111    1 REPTYPE   N
  //       77   20 ADD4     C          112   45 VAT1..VAT9 N 5,2 each
  //       97    3 FROM_ACC N          157   20 VATNO     C
  //      100    3 TO_ACC   N
  book_table options{"OPTION2", {}, {{"OPT2", "OPTION"}}};
  options.fields = {
      {"OPTION", 'N', 1, 0},   {"YOURN", 'C', 15, 0},   {"ADD1", 'C', 20, 0},
      {"ADD2", 'C', 20, 0},    {"ADD3", 'C', 20, 0},    {"ADD4", 'C', 20, 0},
      {"FROM_ACC", 'N', 3, 0}, {"TO_ACC", 'N', 3, 0},   {"FROM_PER", 'N', 2, 0},
      {"TO_PER", 'N', 2, 0},   {"PAGE", 'N', 2, 0},     {"PRADD", 'N', 1, 0},
      {"PAUSE", 'N', 1, 0},    {"REPTYPE", 'N', 1, 0},
  };
  for (int code = 1; code <= 9; ++code) {
    options.fields.push_back({"VAT" + std::to_string(code), 'N', 5, 2});
  }
  options.fields.push_back({"VATNO", 'C', 20, 0});
  tables.push_back(std::move(options));

  // PLAXON3: one record per posting to one account. Record length 73.
  //   OFFSET SIZE FIELD            OFFSET SIZE FIELD
  //        0    1 deletion flag        36    8 NETRECD  N 8,2
  //        1    6 CASHREF2 C           44    8 VATRECD  N 8,2
  //        7    3 ACC_NO   N           52    8 NETPAID  N 8,2
  //       10    8 DATE     D           60    8 VATPAID  N 8,2
  //       18    2 PERIOD   N           68    3 NL_NO    N
  //       20   15 DETAILS  C           71    2 BANK_REC N
  //       35    1 VAT_CODE N
  tables.push_back({"PLAXON3",
                    {
                        {"CASHREF2", 'C', 6, 0},
                        {"ACC_NO", 'N', 3, 0},
                        {"DATE", 'D', 8, 0},
                        {"PERIOD", 'N', 2, 0},
                        {"DETAILS", 'C', 15, 0},
                        {"VAT_CODE", 'N', 1, 0},
                        {"NETRECD", 'N', 8, 2},
                        {"VATRECD", 'N', 8, 2},
                        {"NETPAID", 'N', 8, 2},
                        {"VATPAID", 'N', 8, 2},
                        {"NL_NO", 'N', 3, 0},
                        {"BANK_REC", 'N', 2, 0},
                    },
                    {{"PLX32", "CASHREF2", 'C'},
                     {"PLX33", "ACC_NO"},
                     {"PLX34", "NL_NO"},
                     {"PLX35", "VAT_CODE"}}});

  // NAMES2: names of accounts and of nominal codes. Record length 102.
  //   OFFSET SIZE FIELD            OFFSET SIZE FIELD
  //        0    1 deletion flag        56   20 NADD3      C
  //        1   15 ALLNAMES C           76   20 NADD4      C
  //       16   20 NADD1    C           96    3 ACCOUNT    N
  //       36   20 NADD2    C           99    3 NOMINAL_NO N
  tables.push_back({"NAMES2",
                    {
                        {"ALLNAMES", 'C', 15, 0},
                        {"NADD1", 'C', 20, 0},
                        {"NADD2", 'C', 20, 0},
                        {"NADD3", 'C', 20, 0},
                        {"NADD4", 'C', 20, 0},
                        {"ACCOUNT", 'N', 3, 0},
                        {"NOMINAL_NO", 'N', 3, 0},
                    },
                    {{"NAM21", "ALLNAMES", 'C'}, {"NAM22", "ACCOUNT"}, {"NAM23", "NOMINAL_NO"}}});
  return tables;
}

// Writes the options record that new books start with.
bool add_options_record(std::string* reason) {
  d4blank_record();
  const struct {
    const char* field;
    double value;
  } settings[] = {{"OPTION", 1}, {"PAGE", 23}, {"REPTYPE", 0}, {"VAT1", 17.50}, {"VAT5", 17.50}};
  for (const auto& setting : settings) {
    const int field = f4ref(setting.field);
    if (field < 0 || f4put_double(field, setting.value) < 0) {
      *reason = std::string("OPTION2.DBF: cannot set ") + setting.field;
      return false;
    }
  }
  if (d4add_record() < 0) {
    *reason = "OPTION2.DBF: cannot add the options record";
    return false;
  }
  return true;
}

bool create_table_with_indexes(const book_table& table, std::string* reason) {
  const std::string dbf = table.name + ".DBF";
  if (d4create_table(table.name.c_str(), table.fields) < 0) {
    *reason = dbf + ": cannot create the table";
    return false;
  }
  if (d4open_table(table.name.c_str()) < 0) {
    *reason = dbf + ": cannot open the new table";
    return false;
  }
  bool ok = true;
  for (const book_index& index : table.indexes) {
    if (i4create(index.name.c_str(), index.expression.c_str()) < 0) {
      *reason = index.name + ".NDX: cannot create the index";
      ok = false;
      break;
    }
  }
  if (ok && table.name == "OPTION2") ok = add_options_record(reason);
  if (d4close_table() < 0 && ok) {
    *reason = dbf + ": cannot close the new table";
    ok = false;
  }
  return ok;
}

}  // namespace

const std::vector<book_table>& book_tables() {
  static const std::vector<book_table> tables = make_book_tables();
  return tables;
}

const book_table* book_table_named(const std::string& name) {
  const std::string wanted = upper(name);
  for (const book_table& table : book_tables()) {
    if (table.name == wanted) return &table;
  }
  return nullptr;
}

int book_record_length(const book_table& table) {
  int length = 1;  // the deletion flag
  for (const d4field_def& field : table.fields) length += field.width;
  return length;
}

std::vector<std::string> book_file_names() {
  std::vector<std::string> names;
  for (const book_table& table : book_tables()) names.push_back(table.name + ".DBF");
  for (const book_table& table : book_tables()) {
    for (const book_index& index : table.indexes) names.push_back(index.name + ".NDX");
  }
  return names;
}

std::vector<std::string> book_files_present() {
  const std::vector<std::string> wanted = book_file_names();
  std::vector<std::string> present;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    const std::string name = entry.path().filename().string();
    if (std::find(wanted.begin(), wanted.end(), upper(name)) != wanted.end()) {
      present.push_back(name);
    }
  }
  std::sort(present.begin(), present.end());
  return present;
}

bool create_new_books(std::string* error) {
  std::string reason;
  const std::vector<std::string> present = book_files_present();
  if (!present.empty()) {
    reason = "books already here (" + present.front() + "): nothing changed";
  } else {
    bool ok = true;
    for (const book_table& table : book_tables()) {
      if (!create_table_with_indexes(table, &reason)) {
        ok = false;
        break;
      }
    }
    if (ok) return true;
    // Everything of the eleven that is here now was made by this call: take
    // it away again so that a second attempt starts clean.
    for (const std::string& name : book_files_present()) {
      std::error_code ec;
      std::filesystem::remove(name, ec);
    }
  }
  if (error) *error = reason;
  return false;
}
