// books backup and restore: a restored backup is byte for byte the books;
// Python's tarfile and hashlib read the archive and its manifest; a program
// holding the books, a damaged or altered archive, and books already in the
// way are refused with nothing written.
#include <gtest/gtest.h>

#include <regex>

#include "engine/file_lock.h"
#include "tests/tools/books_fixture.h"

namespace {

using namespace books_test;
namespace fs = std::filesystem;

// The one archive in `dir`, checked for its dated name.
std::string only_archive(const fs::path& dir) {
  // Returns an empty name unless the folder holds exactly one file, which SetUp turns into a fatal
  // failure. A wrongly formed name is reported without stopping, so the path still comes back.
  const std::vector<std::string> names = folder_listing(dir);
  if (names.size() != 1) return "";
  EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(books-\d{8}-\d{6}\.tar\.gz)"))) << names[0];
  return (dir / names[0]).string();
}

// Looks at the books' own files and nothing else, so a stray extra file in either folder passes;
// the restore test lists the folder as well for that reason.
void expect_same_books(const fs::path& a, const fs::path& b) {
  for (const std::string& name : book_file_names()) {
    EXPECT_EQ(read_text(a / name), read_text(b / name)) << name;
  }
}

// Gives each test demo books, a plain copy of them and one archive made from them. Tests compare
// with the copy, which no command is ever given, so the books and the archive can both be judged
// against it.
class BooksBackup : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run_books({"demo", books_.string()}).status, 0);
    fs::create_directory(saved_);
    // Copied before the backup runs; a copy made later would hide any change the backup made to
    // the books.
    for (const std::string& name : book_file_names()) fs::copy_file(books_ / name, saved_ / name);
    fs::create_directory(archives_);
    const auto made = run_books({"backup", books_.string(), "-o", archives_.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    archive_ = only_archive(archives_);
    ASSERT_FALSE(archive_.empty());
  }
  // Must stay the first member: members are initialised in the order they are declared, and the
  // paths below are built from it.
  ScratchDir scratch_;
  fs::path books_ = scratch_ / "books", saved_ = scratch_ / "saved",
           archives_ = scratch_ / "archives";
  std::string archive_;
};

TEST_F(BooksBackup, RestoredIntoAnEmptyFolderItIsByteForByteTheBooks) {
  expect_same_books(books_, saved_);  // taking the backup changed nothing
  const auto verified = run_program({kSystemPython, script_path("backup_tools.py"), "verify", archive_});
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
  const fs::path restored = scratch_ / "restored/here";
  const auto run = run_books({"restore", archive_, restored.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("books sound"), std::string::npos) << run.out;
  expect_same_books(restored, saved_);
  std::vector<std::string> names = book_file_names();
  // Vectors compare place by place, so the names are put in order to match the listing. Equality
  // also shows that restore left no additional file beside the books.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(folder_listing(restored), names);
}

TEST_F(BooksBackup, BooksInTheWayAreReplacedOnlyWhenToldAndNeverWhileInUse) {
  const fs::path target = scratch_ / "target";
  // Books with a single posting, so their PLAXON3.DBF differs from the archived one and an
  // unwanted overwrite would show.
  make_books(target, {posting(101, 1, 5, 1, 0.17, 0, 0, 0)});
  const std::string before = read_text(target / "PLAXON3.DBF");
  const auto refused = run_books({"restore", archive_, target.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("give --force"), std::string::npos) << refused.err;
  {
    // The inner scope drops the lock before the forced restore further down, which would otherwise
    // be refused too.
    engine::FileLock held;  // as a running program holds it
    ASSERT_EQ(held.acquire((target / "NAMES2.DBF").string()), engine::FileLock::Result::locked);
    const auto busy = run_books({"restore", archive_, target.string(), "--force"});
    EXPECT_EQ(busy.status, 1);
    EXPECT_NE(busy.err.find("in use by another program"), std::string::npos) << busy.err;
  }
  EXPECT_EQ(read_text(target / "PLAXON3.DBF"), before);
  const auto forced = run_books({"restore", archive_, target.string(), "--force"});
  ASSERT_EQ(forced.status, 0) << forced.err;
  expect_same_books(target, saved_);
}

TEST_F(BooksBackup, ABackupWaitsForNoProgramAndCopiesNothingWhileOneWorks) {
  const fs::path out = scratch_ / "while-locked";
  fs::create_directory(out);
  // One table and one index, each locked on its own: a single busy file of either sort must stop
  // the whole backup.
  for (const char* file : {"PLAXON3.DBF", "PLX34.NDX"}) {
    engine::FileLock held;
    ASSERT_EQ(held.acquire((books_ / file).string()), engine::FileLock::Result::locked);
    const auto run = run_books({"backup", books_.string(), "-o", out.string()});
    EXPECT_EQ(run.status, 1) << file;
    EXPECT_NE(run.err.find("File in use by another program"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(folder_listing(out).empty());
}

TEST_F(BooksBackup, DamagedOrAlteredArchivesWriteNothing) {
  const std::string bytes = read_text(archive_);
  const fs::path cut = scratch_ / "cut.tar.gz", flipped = scratch_ / "flipped.tar.gz";
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::string changed = bytes;
  // Exclusive or with a value other than zero is sure to alter the byte, and the length stays the
  // same, so this case differs from the cut one.
  changed[changed.size() / 2] ^= 0x5a;
  std::ofstream(flipped, std::ios::binary) << changed;
  std::ofstream(scratch_ / "notes.txt") << "not an archive";
  const struct {
    std::string archive;
    const char* tamper;  // how backup_tools.py alters it first, or null
    const char* message;
  } cases[] = {
      {cut.string(), nullptr, "damaged"},
      {flipped.string(), nullptr, "damaged"},
      {(scratch_ / "notes.txt").string(), nullptr, "not a books backup"},
      {(scratch_ / "missing.tar.gz").string(), nullptr, "no such file"},
      {(scratch_ / "checksum.tar.gz").string(), "checksum", "does not match its checksum"},
      {(scratch_ / "drop.tar.gz").string(), "drop", "NAM23.NDX is not in the backup"},
      {(scratch_ / "extra.tar.gz").string(), "extra", "it holds '../evil'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    if (c.tamper != nullptr) {
      ASSERT_EQ(run_program({kSystemPython, script_path("backup_tools.py"), "tamper", archive_,
                             c.archive, c.tamper})
                    .status,
                0);
    }
    const fs::path target = scratch_ / "target";
    const auto run = run_books({"restore", c.archive, target.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(books_test::exists(target));
    // From inside the target, '../evil' leads to this path, so an extraction that followed the
    // entry's name would be seen here.
    EXPECT_FALSE(books_test::exists(scratch_ / "evil"));
  }
}

TEST(BooksBackupRefusals, FoldersWithoutWholeBooks) {
  ScratchDir scratch;
  fs::create_directory(scratch / "empty");
  make_books(scratch / "partial", {});
  fs::remove(scratch / "partial/PLX35.NDX");
  const struct {
    std::string dir;
    const char* message;
  } cases[] = {{(scratch / "empty").string(), "no books here"},
               {(scratch / "partial").string(), "PLX35.NDX is missing"},
               {(scratch / "none").string(), "no such folder"}};
  for (const auto& c : cases) {
    // The output folder is the parent of the folders under test, so an archive left by a refused
    // run would appear in the final listing, which also shows that the absent folder was not
    // created.
    const auto run = run_books({"backup", c.dir, "-o", scratch.str()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_EQ(folder_listing(scratch.path()), (std::vector<std::string>{"empty", "partial"}));
}

}  // namespace
