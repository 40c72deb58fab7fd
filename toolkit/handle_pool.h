// Taking a record from one of the toolkit's pools: windows, menu items and
// entry fields are plain records in std::vectors addressed by 16-bit handles.
//
// A pool starts with room for `first` records and grows by `growth`; a free
// record (live == false) is taken again before the pool grows. The record
// comes back reset to its defaults with live set.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace toolkit {

constexpr int kPoolLimit = 32767;  // handles are 16-bit

// Returns the handle of the record taken, or -1 when the pool cannot grow.
template <class Record>
int pool_take(std::vector<Record>& pool, int first, int growth) noexcept {
  int handle = -1;
  for (std::size_t i = 0; i < pool.size(); ++i)
    if (!pool[i].live) {
      handle = static_cast<int>(i);
      break;
    }
  if (handle < 0) {
    if (static_cast<int>(pool.size()) >= kPoolLimit) return -1;
    try {
      if (pool.size() == pool.capacity())
        pool.reserve(pool.empty() ? static_cast<std::size_t>(first)
                                  : pool.capacity() + static_cast<std::size_t>(growth));
      pool.emplace_back();
    } catch (const std::bad_alloc&) {
      return -1;
    }
    handle = static_cast<int>(pool.size()) - 1;
  }
  Record& record = pool[static_cast<std::size_t>(handle)];
  record = Record{};
  record.live = true;
  return handle;
}

}  // namespace toolkit
