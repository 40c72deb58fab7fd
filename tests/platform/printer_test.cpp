// Handle 4: the spool file PRINTER.PRN.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_handles.h"
#include "scratch_dir.h"

namespace {

TEST(Printer, BytesAreAppendedExactlyAcrossCloses) {
  ScratchDir dir(/*enter=*/true);
  // What an earlier job left must still be there at the end, in front of the new pages.
  write_file_bytes("PRINTER.PRN", "earlier job\f");
  const std::string page = "  Trial Balance\r\n\r\n     1 Bank   12.50\r\n\f";
  EXPECT_EQ(dos_write(kHandlePrinter, page.data(), static_cast<int>(page.size())),
            static_cast<int>(page.size()));
  dos_close_printer();
  // The length is given, so the NUL is data like the other three bytes. This write comes after a
  // close and has to open the file again without truncating it.
  EXPECT_EQ(dos_write(kHandlePrinter, "\0\xCD\r\n", 4), 4);
  dos_close_printer();
  EXPECT_EQ(read_file_bytes("PRINTER.PRN"), "earlier job\f" + page + std::string("\0\xCD\r\n", 4));
}

TEST(Printer, NewSpoolIsCreatedReadableByAll) {
  ScratchDir dir(/*enter=*/true);
  // With the mask at 0 the file shows the mode it was created with. Under a common mask of 022 a
  // request for 0666 would also end as 0644 and pass. The mask belongs to the whole process, so it
  // is put back below.
  const mode_t old_mask = umask(0);
  EXPECT_EQ(dos_write(kHandlePrinter, "x", 1), 1);
  dos_close_printer();
  umask(old_mask);
  struct stat st {};
  ASSERT_EQ(stat("PRINTER.PRN", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Only a regular file of its own is printed to: nothing else under the
// name is followed, written through or waited on, and the error says why.
TEST(Printer, AnythingButARegularFileOfOneLinkIsRefused) {
  struct Case {
    const char* what;
    // Puts the obstacle under the spool's name in the working directory; the links point to the
    // file given.
    void (*plant)(const std::string& elsewhere);
    const char* error;
  } cases[] = {
      {"symbolic link", [](const std::string& other) { std::filesystem::create_symlink(other, "PRINTER.PRN"); },
       "PRINTER.PRN is a symbolic link, which is not followed: nothing was printed"},
      {"hard link", [](const std::string& other) { std::filesystem::create_hard_link(other, "PRINTER.PRN"); },
       "PRINTER.PRN has other names (hard links), which it would be written through to: nothing was printed"},
      {"FIFO", [](const std::string&) { ASSERT_EQ(mkfifo("PRINTER.PRN", 0600), 0); },
       "PRINTER.PRN is a FIFO: nothing was printed"},
      {"directory", [](const std::string&) { std::filesystem::create_directory("PRINTER.PRN"); },
       "PRINTER.PRN is a directory: nothing was printed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir(/*enter=*/true);
    ScratchDir elsewhere;
    // The file that a link leads to lies in a second directory and must keep its contents.
    const std::string target = elsewhere.file("victim");
    write_file_bytes(target, "keep me");
    c.plant(target);
    EXPECT_EQ(dos_write(kHandlePrinter, "report", 6), -1);
    EXPECT_STREQ(dos_printer_error(), c.error);
    dos_close_printer();
    EXPECT_EQ(read_file_bytes(target), "keep me");
  }
  // A FIFO that a reader holds open is refused all the same.
  ScratchDir dir(/*enter=*/true);
  ASSERT_EQ(mkfifo("PRINTER.PRN", 0600), 0);
  // With a reader present, opening the FIFO for writing would succeed at once, so only a check of
  // the file type can refuse it. O_NONBLOCK keeps this open from waiting for a writer.
  const int reader = open("PRINTER.PRN", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(dos_write(kHandlePrinter, "report", 6), -1);
  EXPECT_STREQ(dos_printer_error(), "PRINTER.PRN is a FIFO: nothing was printed");
  char byte;
  // 0 is end of file and -1 means no data yet; 1 would mean that part of the report got through.
  EXPECT_LE(read(reader, &byte, 1), 0);
  close(reader);
}

}  // namespace
