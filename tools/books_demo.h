// `books demo`: new books holding the demo business (books_demo_ledger.h),
// written through the engine in the current directory.
//
// REQUIRES: the engine is started. Refuses, like create_new_books, when any of
// the eleven book files is already present.
#pragma once

#include <string>

// Creates the books with the business's options, names and `postings`
// postings (kDemoSmallPostings when negative). False with a reason on failure.
bool make_demo_books(long postings, std::string* error);
