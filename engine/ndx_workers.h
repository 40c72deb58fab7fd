// Sharing the work of a large index rebuild among a few threads: the keys
// read from the table, the sort and the leaves written each go in parts,
// one part to a thread, the calling thread taking the first. The passes
// over a table's records (table_scan, index_numbers) run their parts here
// too.
//
// Threads live only while a part of the work runs (none is left standing
// between calls, so that a program may fork safely), and each holds only
// small buffers of its own: the large arrays are the rebuild's, shared, each
// thread working on its own range of them. Work too small to be worth a
// thread runs on the calling thread alone.
#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// How many parts `count` items go in (1 .. the thread limit), with at least
// `least_each` items to a part (the limit set for tests replacing it when
// set).
size_t ndx_worker_parts(size_t count, size_t least_each);

// Runs work(part, begin, end) for each of `parts` ranges that cut
// [0, count) into nearly equal pieces, each on a thread of its own (part 0
// on this one), and returns when all have finished.
void ndx_run_parts(size_t parts, size_t count, const std::function<void(size_t, size_t, size_t)>& work);

// Test hook: at most `threads` threads, with parts of at least `least_each`
// items whatever the caller asks (0, 0: the defaults again).
void ndx_set_worker_limit(size_t threads, size_t least_each);

}  // namespace engine
