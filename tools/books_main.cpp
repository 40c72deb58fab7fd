// books: makes, checks and reindexes a set of books (see books_command_line.h).
#include <iostream>
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "tools/books_run.h"

int main(int argc, char** argv) {
  if (!standard_streams_open()) return 1;
  const std::vector<std::string> words(argv + 1, argv + argc);
  return books_run(words, std::cout, std::cerr);
}
