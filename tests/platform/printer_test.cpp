// Handle 4: the spool file PRINTER.PRN.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_handles.h"
#include "scratch_dir.h"

namespace {

TEST(Printer, BytesAreAppendedExactlyAcrossCloses) {
  ScratchDir dir(/*enter=*/true);
  write_file_bytes("PRINTER.PRN", "earlier job\f");
  const std::string page = "  Trial Balance\r\n\r\n     1 Bank   12.50\r\n\f";
  EXPECT_EQ(dos_write(kHandlePrinter, page.data(), static_cast<int>(page.size())),
            static_cast<int>(page.size()));
  dos_close_printer();
  EXPECT_EQ(dos_write(kHandlePrinter, "\0\xCD\r\n", 4), 4);
  dos_close_printer();
  EXPECT_EQ(read_file_bytes("PRINTER.PRN"), "earlier job\f" + page + std::string("\0\xCD\r\n", 4));
}

TEST(Printer, NewSpoolIsCreatedReadableByAll) {
  ScratchDir dir(/*enter=*/true);
  const mode_t old_mask = umask(0);
  EXPECT_EQ(dos_write(kHandlePrinter, "x", 1), 1);
  dos_close_printer();
  umask(old_mask);
  struct stat st {};
  ASSERT_EQ(stat("PRINTER.PRN", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(Printer, ASymlinkInThePrintersPlaceIsNotFollowed) {
  ScratchDir dir(/*enter=*/true);
  ScratchDir elsewhere;
  const std::string target = elsewhere.file("victim");
  write_file_bytes(target, "keep me");
  std::filesystem::create_symlink(target, "PRINTER.PRN");
  EXPECT_EQ(dos_write(kHandlePrinter, "report", 6), -1);
  dos_close_printer();
  EXPECT_EQ(read_file_bytes(target), "keep me");
}

}  // namespace
