// A walk through an index's entries that reads the file's blocks itself,
// from a read-only mapping of the file, rather than through the index's
// cursor and its cache of nodes: for the long listings, which walk a whole
// index a batch at a time. It goes exactly as the cursor's next() does
// through a sound tree; each block is decoded by the same rules
// (ndx_decode_node), and at anything it cannot follow (a block that does
// not decode, a tree too deep, a file that is not what the index holds)
// it stops and says so, and the walk goes on by the cursor.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/ndx.h"

namespace engine {

struct LeafWalkResult {
  size_t given = 0;
  bool at_end = false;   // the last entry was given: nothing follows
  bool stopped = false;  // could not go on: the cursor takes over after the last given
};

// The records of the entries after the path's last (the first entry of
// the tree when `path` is empty), up to out.size(), stopping after the
// first record above `most`. `path` is left at the last entry given and
// `key` holds its key. For an index whose `file` holds no changes in
// memory (NdxFile::dirty false) and no error to report.
LeafWalkResult ndx_walk_leaves(const std::string& path_name, const NdxHeader& header,
                               std::vector<std::pair<uint32_t, int>>& path,
                               std::vector<uint8_t>& key, std::span<uint32_t> out, uint32_t most);

}  // namespace engine
