// The book definition against the layout the ledger programs rely on, and the
// new books that create_new_books makes from it.
#include "data/book_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/d4.h"

namespace {

namespace fs = std::filesystem;

// "NAME T W D" for every field, in table order.
std::string layout_of(const book_table& table) {
  // One line per field lets a mismatch show up in the failure text as a readable difference, and
  // makes field order part of the comparison.
  std::ostringstream out;
  for (const d4field_def& f : table.fields) {
    out << f.name << ' ' << f.type << ' ' << f.width << ' ' << f.decimals << '\n';
  }
  return out.str();
}

// The expected shape of one table, written out by hand so that it does not depend on the
// definition under test.
struct TableCase {
  const char* table;
  int fields;
  int record_length;
  const char* layout;
  const char* indexes;  // "NAME=EXPRESSION:TYPE " each
};

// The order matters, as the test pairs row i with book_tables()[i]. A record length is the sum of
// the widths plus one byte for the deletion mark: PLAXON3's twelve widths add up to 72, which
// gives 73.
const TableCase kTables[] = {
    {"OPTION2", 24, 177,
     "OPTION N 1 0\nYOURN C 15 0\nADD1 C 20 0\nADD2 C 20 0\nADD3 C 20 0\nADD4 C 20 0\n"
     "FROM_ACC N 3 0\nTO_ACC N 3 0\nFROM_PER N 2 0\nTO_PER N 2 0\nPAGE N 2 0\nPRADD N 1 0\n"
     "PAUSE N 1 0\nREPTYPE N 1 0\nVAT1 N 5 2\nVAT2 N 5 2\nVAT3 N 5 2\nVAT4 N 5 2\nVAT5 N 5 2\n"
     "VAT6 N 5 2\nVAT7 N 5 2\nVAT8 N 5 2\nVAT9 N 5 2\nVATNO C 20 0\n",
     "OPT2=OPTION:N "},
    {"PLAXON3", 12, 73,
     "CASHREF2 C 6 0\nACC_NO N 3 0\nDATE D 8 0\nPERIOD N 2 0\nDETAILS C 15 0\nVAT_CODE N 1 0\n"
     "NETRECD N 8 2\nVATRECD N 8 2\nNETPAID N 8 2\nVATPAID N 8 2\nNL_NO N 3 0\nBANK_REC N 2 0\n",
     "PLX32=CASHREF2:C PLX33=ACC_NO:N PLX34=NL_NO:N PLX35=VAT_CODE:N "},
    {"NAMES2", 7, 102,
     "ALLNAMES C 15 0\nNADD1 C 20 0\nNADD2 C 20 0\nNADD3 C 20 0\nNADD4 C 20 0\n"
     "ACCOUNT N 3 0\nNOMINAL_NO N 3 0\n",
     "NAM21=ALLNAMES:C NAM22=ACCOUNT:N NAM23=NOMINAL_NO:N "},
};

TEST(BookDefinition, TablesMatchTheLedgerLayout) {
  // Fatal on purpose: the loop below indexes book_tables() by the rows of kTables, and would run
  // past the end of a shorter list.
  ASSERT_EQ(book_tables().size(), 3u);
  for (size_t i = 0; i < std::size(kTables); ++i) {
    const TableCase& c = kTables[i];
    SCOPED_TRACE(c.table);
    const book_table& table = book_tables()[i];
    EXPECT_EQ(table.name, c.table);
    EXPECT_EQ(static_cast<int>(table.fields.size()), c.fields);
    EXPECT_EQ(book_record_length(table), c.record_length);
    EXPECT_EQ(layout_of(table), c.layout);
    std::string indexes;
    for (const book_index& index : table.indexes) {
      indexes += index.name + "=" + index.expression + ":" + index.key_type + " ";
    }
    EXPECT_EQ(indexes, c.indexes);
    // Compares addresses, so the lookup must return the element of book_tables() itself and not a
    // copy.
    EXPECT_EQ(book_table_named(c.table), &table);
  }
  // The lookup ignores case but takes whole names only: PLAXON, a mere prefix of PLAXON3, finds
  // nothing.
  EXPECT_EQ(book_table_named("plaxon3"), &book_tables()[1]);
  EXPECT_EQ(book_table_named("PLAXON"), nullptr);
}

// Three tables, then 1 + 4 + 3 indexes in the order of their tables, make eleven names.
TEST(BookDefinition, ElevenFileNamesTablesFirst) {
  const std::vector<std::string> expected = {"OPTION2.DBF", "PLAXON3.DBF", "NAMES2.DBF",
                                             "OPT2.NDX",    "PLX32.NDX",   "PLX33.NDX",
                                             "PLX34.NDX",   "PLX35.NDX",   "NAM21.NDX",
                                             "NAM22.NDX",   "NAM23.NDX"};
  EXPECT_EQ(book_file_names(), expected);
}

// A scratch directory that the test works in; the engine runs for its life.
class NewBooks : public ::testing::Test {
 protected:
  // The old directory is saved before anything can fail, because TearDown runs even after a fatal
  // failure here. mkdtemp writes the final name over the X's in place, so dir_ can only be taken
  // from the pattern afterwards. The tests use bare file names, which is why the directory is
  // changed before they run.
  void SetUp() override {
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "plaxon-books-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
    ASSERT_GE(d4engine_start(), 0);
  }
  // Tables are closed while their directory still exists, and the process steps out of it before
  // it is removed. The error_code form keeps a failed removal from throwing.
  void TearDown() override {
    d4close_every();
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A file that cannot be opened gives an empty vector, so callers check the size before they
  // index into it.
  static std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Directory order is unspecified, hence the sort; expected lists must be sorted in the same way.
  static std::vector<std::string> files_here() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path previous_;
  fs::path dir_;
};

TEST_F(NewBooks, MakesElevenFilesWithTheOptionsRecord) {
  std::string error;
  ASSERT_TRUE(create_new_books(&error)) << error;
  std::vector<std::string> expected = book_file_names();
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files_here(), expected);

  // The table headers, read byte by byte: record count (4..7), header length
  // (8..9) and record length (10..11) agree with the definition.
  const long counts[] = {1, 0, 0};
  for (size_t i = 0; i < 3; ++i) {
    const book_table& table = book_tables()[i];
    SCOPED_TRACE(table.name);
    const std::vector<uint8_t> file = bytes_of(table.name + ".DBF");
    ASSERT_GE(file.size(), 32u);
    // The count is stored low byte first. The top byte is widened to long before the shift, as
    // shifting an int by 24 could reach its sign bit.
    const long records = file[4] | file[5] << 8 | file[6] << 16 | static_cast<long>(file[7]) << 24;
    const int header = file[8] | file[9] << 8;
    const int record_length = file[10] | file[11] << 8;
    EXPECT_EQ(records, counts[i]);
    EXPECT_EQ(record_length, book_record_length(table));
    // A header is 32 bytes, 32 more for each field and one terminator: OPTION2's 24 fields need
    // 801, and (801 - 33) / 32 gives 24 again.
    EXPECT_EQ((header - 33) / 32, static_cast<int>(table.fields.size()));
    // A lower bound only, since bytes such as an end mark may follow the last record.
    EXPECT_GE(file.size(), static_cast<size_t>(header + records * record_length));
  }

  ASSERT_GE(d4open_table("OPTION2"), 0);
  ASSERT_GE(i4attach("OPT2"), 0);
  EXPECT_EQ(i4key_type(i4current()), 'N');
  // The search goes through the index just attached and leaves the table on the record found,
  // which the field reads below rely on.
  ASSERT_EQ(d4find_number(1.0), r4success);
  const struct {
    const char* field;
    double value;
  } settings[] = {{"OPTION", 1}, {"PAGE", 23}, {"REPTYPE", 0}, {"VAT1", 17.5}, {"VAT5", 17.5},
                  {"VAT2", 0},   {"VAT9", 0},  {"PAUSE", 0}};
  for (const auto& s : settings) EXPECT_DOUBLE_EQ(f4as_double(f4ref(s.field)), s.value) << s.field;
  // Two decimals in a field five wide: the text fills it exactly, with the trailing zero kept.
  EXPECT_STREQ(f4as_text(f4ref("VAT5")), "17.50");

  // Every index opens with the key type the ledger needs and is empty.
  const struct {
    const char* table;
    const char* index;
    char type;
  } indexes[] = {{"PLAXON3", "PLX32", 'C'}, {"PLAXON3", "PLX33", 'N'}, {"PLAXON3", "PLX34", 'N'},
                 {"PLAXON3", "PLX35", 'N'}, {"NAMES2", "NAM21", 'C'},  {"NAMES2", "NAM22", 'N'},
                 {"NAMES2", "NAM23", 'N'}};
  for (const auto& c : indexes) {
    // Opening the table again for each index makes it the selected one before i4attach, which is
    // given only the index name.
    ASSERT_GE(d4open_table(c.table), 0);
    const int index = i4attach(c.index);
    ASSERT_GE(index, 0) << c.index;
    EXPECT_EQ(i4key_type(index), c.type) << c.index;
    EXPECT_EQ(d4record_count(), 0);
    EXPECT_EQ(d4first_record(), r4eof);
  }
}

TEST_F(NewBooks, RefusesWhenAnyBookFileIsPresent) {
  // One file of the eleven is enough to refuse, be it an index or a table, and in whatever case
  // its name is written.
  for (const char* planted : {"PLX34.NDX", "option2.dbf", "Names2.Dbf"}) {
    SCOPED_TRACE(planted);
    { std::ofstream(planted) << "keep me"; }
    std::string error;
    EXPECT_FALSE(create_new_books(&error));
    // The message must give the name as it stands in the directory, not the upper-case form of the
    // definition.
    EXPECT_NE(error.find(planted), std::string::npos) << error;
    // The planted file must still be alone, so a refusal leaves no partly made set of books
    // behind.
    EXPECT_EQ(files_here(), std::vector<std::string>{planted});
    const std::vector<uint8_t> kept = bytes_of(planted);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
    // Removed so that the next round is refused on account of its own file.
    fs::remove(planted);
  }
}

// PLAXON3.BAK shares a table's stem but is not one of the eleven names, so it does not block the
// creation.
TEST_F(NewBooks, OtherFilesDoNotCount) {
  { std::ofstream("PLAXON3.BAK") << "old"; }
  { std::ofstream("notes.txt") << "x"; }
  std::string error;
  EXPECT_TRUE(create_new_books(&error)) << error;
}

}  // namespace
