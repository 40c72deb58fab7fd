// Building a whole index at once (reindex, pack): sort the entries in
// memory, then write the tree bottom-up, level by level, in long sequential
// writes. Leaves are filled to the brim; each interior level groups the
// blocks below it, the last group never left with a single child. The root
// is the last block written, and the header last of all.
//
// The new tree goes into a file of its own beside the index (NAME.NDX.NEW),
// which is synced and then renamed over the index, and the folder synced
// (for queued appends going in, the syncs wait for the index's next sync):
// whenever the program stops, the index file is the whole old tree or the
// whole new one, never a mixture nor a header pointing past its blocks.
#include <algorithm>
#include <array>
#include <bit>
#include <utility>
#include <cmath>
#include <cstring>
#include <unistd.h>

#include "engine/dbf_file.h"
#include "engine/ndx_block_writer.h"
#include "engine/ndx_impl.h"
#include "engine/ndx_key_order.h"
#include "engine/ndx_workers.h"

namespace engine {
namespace {

// Leaves a thread writes at the least (a million entries make some 32,000).
constexpr size_t kLeastLeafPart = 2048;

struct SortItem {
  uint64_t prefix;
  uint32_t record;
  uint32_t index;
};

// Sorts by (prefix, record) when the prefix is the whole key: a stable
// byte-at-a-time radix sort, by record first (skipped when the records come
// in order, as they do from a table) and then by the prefix from its lowest
// byte up. The counts of every byte are taken in one pass beforehand (they
// do not depend on the order), and a byte that is the same in every item
// costs no pass at all.
//
// A large sort goes in parts, a thread each (ndx_workers.h): each part
// counts the bytes of its own range of items and moves them to where its
// counts say, after the items of every lower byte and of the parts before
// it with the same byte, so the order is the one a single pass makes.
constexpr size_t kLeastSortPart = size_t(1) << 16;

// The items a rebuild sorts: nothing is set when they are made, as every
// one is written before it is read (a million would otherwise be cleared
// for nothing, on one thread).
template <typename Item>
struct Unset : std::allocator<Item> {
  template <typename Other>
  struct rebind {
    using other = Unset<Other>;
  };
  Unset() = default;
  template <typename Other>
  Unset(const Unset<Other>&) {}
  template <typename Other>
  void construct(Other* at) {
    ::new (static_cast<void*>(at)) Other;
  }
  template <typename Other, typename... Args>
  void construct(Other* at, Args&&... args) {
    ::new (static_cast<void*>(at)) Other(std::forward<Args>(args)...);
  }
};
template <typename Item>
using SortItems = std::vector<Item, Unset<Item>>;

template <typename Items>
void radix_sort(Items& items) {
  using Item = typename Items::value_type;
  const size_t total = items.size();
  const size_t parts = ndx_worker_parts(total, kLeastSortPart);
  Items spare(total);
  using Counts = std::array<size_t, 256>;
  // One pass by the byte `digit`, from each part's counts of it in the
  // present order; false (nothing moved) when every item has the same byte.
  auto pass = [&](std::vector<Counts> counts, auto digit) {
    Counts all{};
    for (const Counts& c : counts)
      for (size_t v = 0; v < 256; ++v) all[v] += c[v];
    if (std::find(all.begin(), all.end(), total) != all.end()) return false;  // the same byte in every item
    size_t at = 0;
    for (size_t v = 0; v < 256; ++v) {
      for (Counts& c : counts) at += std::exchange(c[v], at);
    }
    ndx_run_parts(parts, total, [&](size_t part, size_t begin, size_t end) {
      Counts& start = counts[part];
      for (size_t i = begin; i < end; ++i) spare[start[digit(items[i])]++] = items[i];
    });
    items.swap(spare);
    return true;
  };
  // The counts of each of `bytes` digits of every part, in one pass.
  auto count_all = [&](auto digit, int bytes) {
    std::vector<std::array<Counts, 8>> counts(parts);
    ndx_run_parts(parts, total, [&](size_t part, size_t begin, size_t end) {
      std::array<Counts, 8>& c = counts[part];
      for (size_t i = begin; i < end; ++i) {
        for (int b = 0; b < bytes; ++b) ++c[size_t(b)][digit(items[i], b)];
      }
    });
    return counts;
  };
  // Each part's counts of one digit in the order the items now stand.
  auto recount = [&](auto digit) {
    std::vector<Counts> counts(parts);
    ndx_run_parts(parts, total, [&](size_t part, size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) ++counts[part][digit(items[i])];
    });
    return counts;
  };
  // Passes over `bytes` digits, lowest first: the first that moves anything
  // uses the counts taken beforehand, the later ones count afresh unless
  // there is one part (whose counts do not depend on the order).
  auto sort_by = [&](auto digit_of, int bytes) {
    const std::vector<std::array<Counts, 8>> before = count_all(digit_of, bytes);
    bool moved = false;
    for (int b = 0; b < bytes; ++b) {
      auto digit = [&digit_of, b](const Item& it) { return digit_of(it, b); };
      std::vector<Counts> counts(parts);
      if (!moved || parts == 1) {
        for (size_t p = 0; p < parts; ++p) counts[p] = before[p][size_t(b)];
      } else {
        Counts all{};
        for (size_t p = 0; p < parts; ++p)
          for (size_t v = 0; v < 256; ++v) all[v] += before[p][size_t(b)][v];
        if (std::find(all.begin(), all.end(), total) != all.end()) continue;
        counts = recount(digit);
      }
      if (pass(std::move(counts), digit)) moved = true;
    }
  };
  const bool records_in_order =
      std::is_sorted(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.record < b.record; });
  if (!records_in_order)
    sort_by([](const Item& it, int b) { return size_t((uint32_t(it.record) >> (8 * b)) & 0xff); }, 4);
  sort_by([](const Item& it, int b) { return size_t((uint64_t(it.prefix) >> (8 * b)) & 0xff); }, 8);
}

// An entry whose key is all in its prefix (numeric keys, character keys of
// up to 8 bytes), as the rebuild of a large index sorts it: 12 bytes, so
// that a million entries and the sort's spare copy take 24 MB.
struct [[gnu::packed]] PrefixEntry {
  uint64_t prefix;
  uint32_t record;
};

// The key bytes whose prefix this is (numeric: the double; -0 comes back +0,
// as it orders).
void key_of_prefix(bool numeric, uint64_t prefix, size_t k, uint8_t* out) {
  if (numeric) {
    const uint64_t bits = (prefix >> 63) ? prefix & ~(uint64_t{1} << 63) : ~prefix;
    for (size_t i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
    return;
  }
  for (size_t i = 0; i < k; ++i) out[i] = static_cast<uint8_t>(prefix >> (8 * (7 - i)));
}

// Sorts small fixed records instead of the entries themselves: the first
// eight key bytes as an unsigned number whose order is the key order
// (numeric keys: the double's bits turned so), the record, and where the
// whole key lies in the flat keys. The result is in (key, record) order.
std::vector<SortItem> sort_entries(bool numeric, size_t k, const std::vector<uint8_t>& flat,
                                   const std::vector<uint32_t>& records) {
  const size_t total = records.size();
  std::vector<SortItem> items(total);
  for (size_t i = 0; i < total; ++i) {
    const uint8_t* key = flat.data() + i * k;
    items[i].prefix = numeric ? ndx_number_order(std::span(key, 8)) : ndx_text_order(key, k);
    items[i].record = records[i];
    items[i].index = static_cast<uint32_t>(i);
  }
  const size_t tail = numeric ? 0 : (k > 8 ? k - 8 : 0);
  if (tail == 0) {
    radix_sort(items);
  } else {
    const uint8_t* keys = flat.data();
    std::sort(items.begin(), items.end(), [&](const SortItem& a, const SortItem& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      const int c = std::memcmp(keys + a.index * k + 8, keys + b.index * k + 8, tail);
      return c != 0 ? c < 0 : a.record < b.record;
    });
  }
  return items;
}

void put32(std::span<uint8_t> b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::string ndx_folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

void NdxFile::Impl::sort_queue(std::vector<uint8_t>& keys, std::vector<uint32_t>& records) const {
  const size_t k = key_length();
  const size_t n = records.size();
  if (n < 2) return;
  if (header.numeric || k <= 8) {
    // Keys all in their prefix: sorted as 12-byte entries and written back
    // from them (the queue given back meanwhile, so that several indexes
    // may sort side by side in little memory).
    SortItems<PrefixEntry> whole(n);
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* key = keys.data() + i * k;
      whole[i] = {header.numeric ? ndx_number_order(std::span(key, 8)) : ndx_text_order(key, k), records[i]};
    }
    give_back(keys);
    give_back(records);
    radix_sort(whole);
    keys.resize(n * k);
    records.resize(n);
    for (size_t i = 0; i < n; ++i) {
      key_of_prefix(header.numeric, whole[i].prefix, k, keys.data() + i * k);
      records[i] = whole[i].record;
    }
    return;
  }
  const std::vector<SortItem> items = sort_entries(false, k, keys, records);
  std::vector<uint8_t> sorted(keys.size());
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(sorted.data() + i * k, keys.data() + size_t(items[i].index) * k, k);
    records[i] = items[i].record;
  }
  keys.swap(sorted);
}

NdxStatus NdxFile::rebuild(std::vector<std::pair<std::vector<uint8_t>, uint32_t>> entries) {
  Impl& im = *impl_;
  if (im.file.read_only()) return im.failure("the file is read-only");
  const size_t k = im.key_length();
  std::vector<uint8_t> keys(entries.size() * k);
  std::vector<uint32_t> records(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& [key, record] = entries[i];
    if (im.header.numeric && key.size() != 8)
      return im.failure("a numeric key is 8 bytes, not " + std::to_string(key.size()));
    uint8_t* dst = keys.data() + i * k;
    const size_t n = std::min(key.size(), k);
    std::memcpy(dst, key.data(), n);
    std::memset(dst + n, ' ', k - n);
    records[i] = record;
  }
  give_back(entries);  // the caller's copy is no longer needed
  return rebuild_flat(std::move(keys), std::move(records));
}

NdxStatus NdxFile::rebuild_flat(std::vector<uint8_t> keys_in, std::vector<uint32_t> records) {
  // The new entries stand for everything: queued appends among them.
  impl_->drop_queue();
  return rebuild_tree(std::move(keys_in), std::move(records), Durability::synced);
}

NdxStatus NdxFile::rebuild_tree(std::vector<uint8_t> keys_in, std::vector<uint32_t> records,
                                Durability durability, bool sorted) {
  Impl& im = *impl_;
  if (im.file.read_only()) return im.failure("the file is read-only");
  const size_t k = im.key_length();
  const size_t e = im.header.entry_size;
  const size_t most = im.header.keys_per_block;
  // No records given: key i is record i + 1.
  const bool numbered = records.empty() && !keys_in.empty() && keys_in.size() % k == 0;
  const size_t total = numbered ? keys_in.size() / k : records.size();
  if (keys_in.size() != total * k)
    return im.failure("rebuild: " + std::to_string(keys_in.size()) + " key bytes for " +
                      std::to_string(records.size()) + " records");
  if (total > UINT32_MAX) return im.failure("rebuild: too many entries");
  auto record_in = [&](size_t i) { return numbered ? static_cast<uint32_t>(i + 1) : records[i]; };

  for (const uint32_t record : records)
    if (record == 0) return im.failure("record number 0 cannot be indexed");
  std::vector<uint8_t> flat = std::move(keys_in);
  const size_t tail = im.header.numeric ? 0 : (k > 8 ? k - 8 : 0);

  // The entries in (key, record) order, each once (equal pairs are one
  // entry; a unique index keeps the first record of each key), as `count`
  // entries, the record of each and its key.
  size_t count = 0;
  SortItems<PrefixEntry> whole;  // keys all in their prefix
  std::vector<SortItem> items;     // longer keys: the prefix and where the key lies in `flat`
  if (sorted) {
    count = total;
    if (numbered) {
      records.resize(total);
      for (size_t i = 0; i < total; ++i) records[i] = record_in(i);
    }
  } else if (tail == 0) {
    whole.resize(total);
    ndx_run_parts(ndx_worker_parts(total, kLeastSortPart), total, [&](size_t, size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        const uint8_t* key = flat.data() + i * k;
        whole[i] = {im.header.numeric ? ndx_number_order(std::span(key, 8)) : ndx_text_order(key, k), record_in(i)};
      }
    });
    give_back(flat);
    give_back(records);
    radix_sort(whole);
    count = whole.size();
    // Records numbered in turn are each there once: only a unique index
    // has entries to drop.
    if (count > 0 && (!numbered || im.header.unique)) {
      size_t out = 1;
      for (size_t i = 1; i < count; ++i) {
        const PrefixEntry prev = whole[out - 1];
        if (prev.prefix == whole[i].prefix && (im.header.unique || prev.record == whole[i].record)) continue;
        whole[out++] = whole[i];
      }
      count = out;
    }
  } else {
    if (numbered) {
      records.resize(total);
      for (size_t i = 0; i < total; ++i) records[i] = record_in(i);
    }
    items = sort_entries(false, k, flat, records);
    give_back(records);
    const uint8_t* keys = flat.data();
    auto same_key = [&](const SortItem& a, const SortItem& b) {
      return a.prefix == b.prefix && std::memcmp(keys + a.index * k + 8, keys + b.index * k + 8, tail) == 0;
    };
    count = items.size();
    if (count > 0) {
      size_t out = 1;
      for (size_t i = 1; i < count; ++i) {
        const SortItem& prev = items[out - 1];
        if (same_key(prev, items[i]) && (im.header.unique || prev.record == items[i].record)) continue;
        items[out++] = items[i];
      }
      count = out;
    }
  }
  auto record_of = [&](size_t i) -> uint32_t {
    return sorted ? records[i] : tail == 0 ? whole[i].record : items[i].record;
  };
  auto key_into = [&](size_t i, uint8_t* out) {
    if (sorted) std::memcpy(out, flat.data() + i * k, k);
    else if (tail == 0) key_of_prefix(im.header.numeric, whole[i].prefix, k, out);
    else std::memcpy(out, flat.data() + static_cast<size_t>(items[i].index) * k, k);
  };

  NdxBlockFile out;
  std::string temp;
  if (NdxStatus made; !im.create_new_file(&out, &temp, &made)) return made;
  std::string why;
  // Leaves, full to the brim, in the blocks from 1 up: a large rebuild
  // writes them in parts, a thread each. `tops` keeps the highest key of
  // each leaf, for the level above.
  const size_t leaves = std::max<size_t>(1, (count + most - 1) / most);
  std::vector<uint8_t> tops(leaves * k);
  const size_t leaf_parts = ndx_worker_parts(leaves, kLeastLeafPart);
  std::vector<uint32_t> part_bound(leaf_parts, 0);
  std::vector<std::string> part_failed(leaf_parts);
  ndx_run_parts(leaf_parts, leaves, [&](size_t part, size_t begin, size_t end) {
    std::vector<uint8_t> run;
    run.reserve(std::min(end - begin, kBlocksPerWrite) * kNdxBlockSize);
    uint32_t bound = 0;
    size_t run_start = begin;
    for (size_t leaf = begin; leaf < end; ++leaf) {
      const size_t first = leaf * most;
      const size_t n = std::min(most, count - std::min(count, first));
      run.resize(run.size() + kNdxBlockSize);
      std::span<uint8_t> out_block = std::span<uint8_t>(run).subspan(run.size() - kNdxBlockSize);
      put32(out_block, 0, static_cast<uint32_t>(n));
      for (size_t j = 0; j < n; ++j) {
        const size_t at = 4 + j * e;
        const uint32_t record = record_of(first + j);
        put32(out_block, at + 4, record);
        bound = std::max(bound, record);
        key_into(first + j, out_block.data() + at + 8);
      }
      if (n) key_into(first + n - 1, tops.data() + leaf * k);
      if (run.size() == kBlocksPerWrite * kNdxBlockSize || leaf + 1 == end) {
        if (part_failed[part].empty() && !out.write_unobserved(uint32_t(1 + run_start), run, &part_failed[part]) &&
            part_failed[part].empty())
          part_failed[part] = "write error";
        run.clear();
        run_start = leaf + 1;
      }
    }
    part_bound[part] = bound;
  });
  const uint32_t record_bound = *std::max_element(part_bound.begin(), part_bound.end());
  for (const std::string& failed : part_failed)
    if (why.empty() && !failed.empty()) why = failed;
  out.note_written();

  return finish_tree(std::move(out), temp, std::move(tops), leaves, record_bound, durability, std::move(why));
}

NdxStatus NdxFile::finish_tree(NdxBlockFile out, const std::string& temp, std::vector<uint8_t> tops, size_t leaves,
                               uint32_t record_bound, Durability durability, std::string why) {
  Impl& im = *impl_;
  const size_t k = im.key_length();
  const size_t e = im.header.entry_size;
  const size_t most = im.header.keys_per_block;
  // Interior levels until one block is left: the root. A level is its
  // blocks (consecutive, from `first`) and the highest key of each, back to
  // back in `tops`.
  NdxBlockWriter writer(out, static_cast<uint32_t>(1 + leaves));
  uint32_t first = 1;
  size_t count = std::max<size_t>(leaves, 1);
  if (leaves <= 1) tops.assign(k, 0);
  std::vector<uint8_t> upper_tops;
  while (count > 1) {
    const size_t fan = most + 1;
    std::vector<size_t> sizes(count / fan, fan);
    if (const size_t rest = count % fan) sizes.push_back(rest);
    if (sizes.size() > 1 && sizes.back() == 1) {
      --sizes[sizes.size() - 2];
      ++sizes.back();
    }
    const uint32_t upper_first = writer.next_block();
    upper_tops.resize(sizes.size() * k);
    size_t from = 0;
    for (size_t u = 0; u < sizes.size(); ++u) {
      const size_t children = sizes[u];
      std::span<uint8_t> out_block = writer.add();
      const size_t n = children - 1;
      put32(out_block, 0, static_cast<uint32_t>(n));
      for (size_t j = 0; j < children; ++j) {
        const size_t at = 4 + j * e;
        put32(out_block, at, first + static_cast<uint32_t>(from + j));
        if (j < n) std::memcpy(out_block.data() + at + 8, tops.data() + (from + j) * k, k);
      }
      std::memcpy(upper_tops.data() + u * k, tops.data() + (from + children - 1) * k, k);
      from += children;
    }
    tops.swap(upper_tops);
    first = upper_first;
    count = sizes.size();
  }
  give_back(tops);
  give_back(upper_tops);

  NdxHeader h = im.header;
  h.root = first;
  h.block_count = writer.next_block();
  if (!why.empty() || !writer.finish(&why) || !out.resize(h.block_count, &why) ||
      !out.write(0, ndx_encode_header(h), &why)) {
    ::unlink(temp.c_str());
    return im.rebuild_failed(why);
  }
  switch (durability) {
    case Durability::staged:
      out.start_sync();
      im.staged = std::make_unique<Impl::Staged>(Impl::Staged{std::move(out), temp, h, record_bound});
      return NdxStatus::good();
    case Durability::synced:
      if (!out.sync(&why) || !dbf_replace_file(temp, im.path)) break;
      im.take_rebuilt(std::move(out), h, record_bound);
      return NdxStatus::good();
    case Durability::at_next_sync:
      if (!ndx_rename_file(temp, im.path)) break;
      im.take_rebuilt(std::move(out), h, record_bound);
      im.rename_unsynced = true;
      return NdxStatus::good();
  }
  ::unlink(temp.c_str());
  return im.rebuild_failed(why.empty() ? "cannot put the rebuilt index in place" : why);
}

NdxStatus NdxFile::Impl::rebuild_failed(const std::string& why) {
  // The index file is as it was; what this index held in memory (queued
  // appends among it) is not: only another rebuild can be trusted.
  damaged = true;
  failed_write = why;
  return failure(why);
}

void NdxFile::Impl::take_rebuilt(NdxBlockFile rebuilt, const NdxHeader& h, uint32_t bound) {
  file = std::move(rebuilt);
  ++replacements;
  rename_unsynced = false;
  reset_cursor();
  forget_leaf_hints();
  record_bound = bound;
  cache.clear();
  dirty.clear();
  header_dirty = false;
  write_failed = false;
  free_blocks.clear();
  header = h;
  file_blocks = h.block_count;
  damaged = false;
  failed_write.clear();
}

NdxStatus NdxFile::rebuild_staged(std::vector<uint8_t> keys, std::vector<uint32_t> records) {
  impl_->drop_queue();
  impl_->staged.reset();
  return rebuild_tree(std::move(keys), std::move(records), Durability::staged);
}

std::vector<NdxStatus> NdxFile::put_in_place(std::span<NdxFile* const> files) {
  std::vector<NdxStatus> status(files.size());
  // Every file on the disk first (their writing started when each was
  // made), then the renames, then each folder synced once.
  for (size_t i = 0; i < files.size(); ++i) {
    Impl& im = *files[i]->impl_;
    if (!im.staged) continue;
    std::string why;
    if (!im.staged->file.sync(&why)) {
      ::unlink(im.staged->path.c_str());
      im.staged.reset();
      status[i] = im.rebuild_failed(why);
    }
  }
  std::vector<std::pair<std::string, std::string>> folders;  // each folder, and a file in it
  std::vector<size_t> renamed;
  for (size_t i = 0; i < files.size(); ++i) {
    Impl& im = *files[i]->impl_;
    if (!im.staged) continue;
    std::unique_ptr<Impl::Staged> staged = std::move(im.staged);
    if (!dbf_rename_file(staged->path, im.path)) {
      ::unlink(staged->path.c_str());
      status[i] = im.rebuild_failed("cannot put the rebuilt index in place");
      continue;
    }
    im.take_rebuilt(std::move(staged->file), staged->header, staged->record_bound);
    renamed.push_back(i);
    const std::string folder = ndx_folder_of(im.path);
    if (std::none_of(folders.begin(), folders.end(), [&](const auto& f) { return f.first == folder; }))
      folders.emplace_back(folder, im.path);
  }
  for (const auto& [folder, path] : folders) {
    if (dbf_sync_folder(path)) continue;
    // The renames are made, but may not last: the next sync tries again.
    for (const size_t i : renamed) {
      Impl& im = *files[i]->impl_;
      if (ndx_folder_of(im.path) != folder) continue;
      im.rename_unsynced = true;
      status[i] = im.failure("cannot sync its folder");
    }
  }
  return status;
}

}  // namespace engine
