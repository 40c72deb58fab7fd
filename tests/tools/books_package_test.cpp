// The Debian package of the build: made by CPack, unpacked with dpkg -x into
// a scratch folder, and its programs run from there as they would be from
// /usr/bin; every man page renders.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/tools/books_fixture.h"

namespace {

using namespace books_test;
namespace fs = std::filesystem;

TEST(BooksPackage, UnpackedPackageRunsAndItsManPagesRender) {
  ScratchDir scratch;
  const fs::path made = scratch / "made";
  const auto cpack = run_program({PLAXON_CPACK, "-G", "DEB", "--config",
                                  std::string(PLAXON_BINARY_DIR) + "/CPackConfig.cmake", "-B",
                                  made.string()});
  ASSERT_EQ(cpack.status, 0) << cpack.out << cpack.err;
  std::string deb;
  for (const auto& entry : fs::directory_iterator(made)) {
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  }
  ASSERT_FALSE(deb.empty()) << cpack.out;

  const auto info = run_program({"/usr/bin/dpkg-deb", "--field", deb, "Package", "Depends"});
  EXPECT_NE(info.out.find("Package: plaxon-accounts"), std::string::npos) << info.out;
  for (const char* needed : {"libhpdf", "libarchive", "fonts-dejavu-core"}) {
    EXPECT_NE(info.out.find(needed), std::string::npos) << info.out;
  }

  const fs::path root = scratch / "root";
  ASSERT_EQ(run_program({"/usr/bin/dpkg", "-x", deb, root.string()}).status, 0);
  const std::string books = (root / "usr/bin/books").string();
  const fs::path dir = scratch / "mybooks";
  const auto made_books = run_program({books, "new", dir.string()});
  ASSERT_EQ(made_books.status, 0) << made_books.err;
  const auto checked = run_program({books, "check", dir.string()});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_NE(checked.out.find("books sound"), std::string::npos);

  // Both programs quit from a key file, as from /usr/bin.
  std::ofstream(dir / "keys", std::ios::binary) << "Q\r";
  for (const char* program : {"ledger", "extrarep"}) {
    SCOPED_TRACE(program);
    const std::string path = (root / "usr/bin" / program).string();
    const auto quit = run_program(
        {"/bin/sh", "-c", "cd \"$1\" && \"$2\" < keys", "sh", dir.string(), path});
    EXPECT_EQ(quit.status, 0) << quit.err;
    EXPECT_NE(quit.out.find("bye"), std::string::npos);
  }

  // A page for each program in the package, and the pages of the source.
  std::vector<std::string> pages;
  for (const char* page : {"ledger.1.gz", "extrarep.1.gz", "books.1.gz"}) {
    const fs::path packed = root / "usr/share/man/man1" / page;
    EXPECT_TRUE(fs::is_regular_file(packed)) << packed;
    pages.push_back(packed.string());
  }
  for (const char* page : {"ledger.1", "extrarep.1", "books.1"}) {
    pages.push_back(std::string(PLAXON_SOURCE_DIR) + "/docs/man/" + page);
  }
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    const auto shown = run_program({"/bin/sh", "-c", "MANWIDTH=80 man -l \"$1\" 2>&1", "sh", page});
    EXPECT_EQ(shown.status, 0) << shown.out;
    for (const char* section : {"NAME", "DESCRIPTION", "FILES", "EXIT STATUS"}) {
      EXPECT_NE(shown.out.find(section), std::string::npos) << shown.out;
    }
    EXPECT_EQ(shown.out.find("warning"), std::string::npos) << shown.out;
  }
}

}  // namespace
