// The three standard streams, made safe before a program opens any file.
//
// A program started with standard input, output or error closed (`ledger
// >&-`, `books check DIR 2>&-`) would hand descriptor 0, 1 or 2 to the first
// file it opens, and then write its messages into a book file or read its
// keys out of one. Every main() calls standard_streams_open() first.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (input for
// 0, output for 1 and 2). False when one of them could not be opened: the
// caller must then end at once, opening nothing.
bool standard_streams_open();
