#include "data/book_files.h"

bool create_new_books(std::string* error) {
  if (error) *error = "not yet written";
  return false;
}
