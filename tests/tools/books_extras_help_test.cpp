// The further commands of the books tool explain themselves and are listed
// in the tool's usage.
#include <gtest/gtest.h>

#include "tests/tools/books_scratch.h"

namespace {

using books_test::run_books;

TEST(BooksExtrasHelp, EachCommandHasHelpAndIsInTheUsage) {
  const auto usage = run_books({});
  for (const char* verb : {"pdf", "backup", "restore", "vat-return", "journal"}) {
    SCOPED_TRACE(verb);
    const auto help = run_books({verb, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with(std::string("usage: books ") + verb + " ")) << help.out;
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
    EXPECT_NE(usage.err.find(std::string("       books ") + verb + " "), std::string::npos)
        << usage.err;
  }
  EXPECT_NE(run_books({"vat-return", "--help"}).out.find("codes 1 to 4 are purchases, 5 to 9 sales"),
            std::string::npos);
}

}  // namespace
