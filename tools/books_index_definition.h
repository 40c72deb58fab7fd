// How an index file stands against the books' definition of it: the key
// expression, key type, key length and unique flag that data/book_files.h
// gives. An index keyed on anything else orders the records otherwise, and
// a Find through it lands on the wrong record, however sound its tree.
#pragma once

#include <string>

#include "data/book_files.h"
#include "engine/ndx.h"

// "" when the header agrees with the definition; else what differs, in
// words ("key expression is 'NL_NO', the books define 'ACC_NO'"), each
// difference once, joined by "; ".
std::string books_index_difference(const engine::NdxHeader& header, const book_index& index,
                                   const book_table& table);
