// The records of a walk through an index, in the walk's order, for the long
// listings: the walk's record numbers are taken a batch at a time from the
// index alone; a few threads, kept for the whole listing, read the batch's
// records and make each one's line as far as it is pure per-record work
// (its texts and amounts, with room left for a running balance), then this
// thread visits each record in order and decides what prints: the
// headings, the totals, the running balance. The lines it keeps are queued
// and go out in runs of whole lines whenever something else is about to
// print and at the end of each batch; the figures of a long run are
// formatted by threads first. Two batches are held: the next one's lines
// are made while this one's go out.
// REQUIRES: book_handles filled.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "data/book_handles.h"
#include "engine/d4.h"
#include "engine/ndx_workers.h"
#include "reports/line_text.h"
#include "reports/listing_workers.h"
#include "reports/report_frame.h"
#include "reports/taken_record.h"
#include "toolkit/w4.h"

// True when page_check (or a listing's own page break) is about to stop,
// feed paper or print: the lines queued must go out first.
inline bool page_break_due() {
  return report_state.line_count > report_state.settings.page &&
         (report_to_screen() || report_to_printer());
}

// `count` lines standing together in `bytes` (`size` of them), each a line
// end and its text, line j `size_of(j)` bytes with its line end: written as
// w4line_below would write them one by one, in one piece where the window
// takes them so.
template <class SizeOf>
void write_lines_below(const char* bytes, size_t size, size_t count, SizeOf size_of) {
  for (size_t j = 0; j < count; ++j) {
    if (w4lines_below(bytes, size, int(count - j), int(size_of(count - 1)) - 2) <= 0) return;
    // The window takes the first line by itself.
    const size_t first = size_of(j);
    w4line_below(bytes + 2, int(first) - 2);
    bytes += first;
    size -= first;
  }
}

// Room for values of a plain type that is not filled ahead: each value is
// put before it is read, by the thread that makes it, so that the memory
// is first touched there.
template <class T>
class Slots {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  void reserve(size_t n) {
    if (n <= size_) return;
    bytes_ = std::make_unique_for_overwrite<std::byte[]>(n * sizeof(T));
    size_ = n;
  }
  void put(size_t i, const T& value) { std::memcpy(bytes_.get() + i * sizeof(T), &value, sizeof(T)); }
  T get(size_t i) const {
    T value;
    std::memcpy(&value, bytes_.get() + i * sizeof(T), sizeof(T));
    return value;
  }

 private:
  std::unique_ptr<std::byte[]> bytes_;
  size_t size_ = 0;
};

// One batch of records and the lines made of them. `Info` is what the
// threads read of a record besides its line (its key, its amounts).
template <class Info>
class ListingLines {
 public:
  static constexpr size_t kBatch = 1 << 15;

  explicit ListingLines(int width) : width_(size_t(std::max(width, 1))) {}

  size_t size() const { return numbers_.size(); }
  uint32_t number(size_t i) const { return numbers_[i]; }
  Info info(size_t i) const { return infos_.get(i); }
  // Whether record i's line was made ahead (else the caller makes it by
  // LineText, after flush).
  bool has_line(size_t i) const { return entries_.get(i).size != 0; }

  // Record i's line as made ahead (a line end and its text, the room of
  // its figure blank), and the column of that room (-1: none).
  std::string_view line(size_t i) const {
    const Entry e = entries_.get(i);
    return {text_.get() + e.at, e.size};
  }
  int room(size_t i) const { return entries_.get(i).room; }

  // Record i's line after the lines queued; with `figure` formatted in the
  // room its line kept.
  void queue(size_t i, double figure = 0) { queue_.push_back({uint32_t(i), figure}); }

  // After a line: the report's page check (page_check, or a listing's own
  // page break), with the lines queued written first when it would stop
  // or print.
  void check_page(void (*check)() = page_check) {
    if (!page_break_due()) return;
    flush();
    check();
  }

  // The lines queued, written in runs of whole lines.
  void flush() {
    if (queue_.empty()) return;
    format_figures();
    for (size_t k = 0; k < queue_.size();) {
      const Entry first = entries_.get(queue_[k].record);
      size_t end = first.at + first.size, last = k;
      while (last + 1 < queue_.size() && entries_.get(queue_[last + 1].record).at == end) {
        ++last;
        end += entries_.get(queue_[last].record).size;
      }
      write_run(k, last + 1, end);
      k = last + 1;
    }
    queue_.clear();
  }

  // Record i, read again (for a line made the other way): valid until the
  // next call.
  TakenRecord record(size_t i) {
    const uint32_t n = numbers_[i];
    if (view_.bytes != nullptr) return {view_.bytes + size_t(n - 1) * view_.length, view_.length};
    d4scan_numbers(book_handles.ledger_table, std::span(&n, 1), 1,
                   [&](int, size_t, const d4scan_block& block) {
                     again_.assign(block.bytes, block.bytes + block.length);
                   });
    return {again_.data(), again_.size()};
  }

  // Takes the batch `numbers` (swapped in) and has a few threads read each
  // record and call `build(bytes, length, HeldLine&)`, which returns its
  // Info and puts its line together; with `ahead`, the threads go on while
  // this one does (finish_take waits for them), else they are done on
  // return. False when the records could not be read (reported, by
  // finish_take when ahead).
  template <class Build>
  bool take(std::vector<uint32_t>& numbers, const d4records_view& view, Build& build, bool ahead,
            ListingWorkers* workers) {
    numbers_.swap(numbers);
    const size_t n = numbers_.size();
    // Not filled here: each part's thread writes what its records need.
    entries_.reserve(n);
    infos_.reserve(n);
    if (text_size_ < n * (width_ + 2)) {
      text_size_ = n * (width_ + 2);
      text_ = std::make_unique_for_overwrite<char[]>(text_size_);
    }
    if (view.bytes == nullptr || workers == nullptr) {
      // Read by the engine, which hands each record to a part's thread.
      const size_t parts = size_t(d4scan_parts(long(n) * 4));
      bad_.assign(parts, Part{});
      return d4scan_numbers(book_handles.ledger_table, numbers_, int(parts),
                            [&](int part, size_t i, const d4scan_block& block) {
                              hold(bad_[size_t(part)], i, block.bytes, block.length, build);
                            }) >= 0;
    }
    view_ = view;
    // A short batch in fewer parts, the other threads idle.
    const size_t parts = std::min(workers->count(), std::max<size_t>(n / 2048, 1));
    bad_.assign(parts, Part{});
    workers->start([this, &build, parts, n](size_t part) {
      if (part >= parts) return;
      const size_t from = n / parts * part + std::min(part, n % parts);
      const size_t end = from + n / parts + (part < n % parts ? 1 : 0);
      take_part(bad_[part], from, end, build);
    });
    working_ = workers;
    return ahead || finish_take();
  }
  // Waits for the threads of take; false when a record was out of the
  // table (reported).
  bool finish_take() {
    if (working_ != nullptr) std::exchange(working_, nullptr)->wait();
    for (const Part& part : bad_)
      if (part.bad)
        return d4scan_numbers(book_handles.ledger_table, numbers_, 1,
                              [](int, size_t, const d4scan_block&) {}) >= 0;
    return true;
  }

 private:
  struct Entry {
    uint32_t at = 0;    // its line end and text in text_
    uint32_t size = 0;  // 0: no line made
    int16_t room = -1;  // the column of the room kept for a figure, -1 none
    int16_t room_width = 0;
  };
  struct Queued {
    uint32_t record;
    double figure;
  };
  // A part's place in text_, in a cache line of its own (it changes at
  // every record), and whether it met a number out of the table.
  struct alignas(64) Part {
    size_t at = std::numeric_limits<size_t>::max();
    bool bad = false;
  };

  // Record i's Info and line, packed after its part's lines so far: a line
  // is at most a slot, so a part never reaches the next part's first.
  template <class Build>
  void hold(Part& part, size_t i, const unsigned char* record, size_t length, Build& build) {
    const size_t slot = width_ + 2;
    if (part.at == std::numeric_limits<size_t>::max()) part.at = i * slot;
    char* room = text_.get() + part.at;
    std::memset(room, ' ', slot);
    room[0] = '\r';
    room[1] = '\n';
    HeldLine line(room + 2, int(width_));
    infos_.put(i, build(record, length, line));
    if (!line.fits()) {
      entries_.put(i, Entry{});
      return;
    }
    entries_.put(i, {uint32_t(part.at), uint32_t(2 + line.size()), int16_t(line.kept_column()),
                     int16_t(line.kept_width())});
    part.at += 2 + line.size();
  }

  // Records from to end of the batch, straight from the view.
  template <class Build>
  void take_part(Part& part, size_t from, size_t end, Build& build) {
    const size_t length = view_.length;
    const auto at = [&](size_t i) { return view_.bytes + size_t(numbers_[i] - 1) * length; };
    const auto within = [&](size_t i) { return numbers_[i] >= 1 && long(numbers_[i]) <= view_.count; };
    // Records in an index's order lie all over the file: each is asked of
    // the memory well ahead of its turn, so that the waits overlap.
    constexpr size_t kAhead = 16;
    const auto fetch = [&](size_t i) {
      if (!within(i)) return;
      __builtin_prefetch(at(i));
      __builtin_prefetch(at(i) + length - 1);
    };
    for (size_t i = from; i < std::min(end, from + kAhead); ++i) fetch(i);
    for (size_t i = from; i < end; ++i) {
      if (i + kAhead < end) fetch(i + kAhead);
      if (!within(i)) {
        part.bad = true;
        return;
      }
      hold(part, i, at(i), length, build);
    }
  }

  void format_figures() {
    const auto format = [&](size_t from, size_t to) {
      for (size_t k = from; k < to; ++k) {
        const Entry e = entries_.get(queue_[k].record);
        if (e.room >= 0)
          w4format_double_on_blanks(queue_[k].figure, e.room_width, 2,
                                    text_.get() + e.at + 2 + size_t(e.room));
      }
    };
    constexpr size_t kEach = 4096;
    const size_t parts = queue_.size() < 2 * kEach ? 1 : engine::ndx_worker_parts(queue_.size(), kEach);
    if (parts <= 1) {
      format(0, queue_.size());
      return;
    }
    engine::ndx_run_parts(parts, queue_.size(),
                          [&](size_t, size_t from, size_t to) { format(from, to); });
  }

  // The queued lines k to end (exclusive), standing together up to `bytes`.
  void write_run(size_t k, size_t end, size_t bytes) {
    const size_t from = entries_.get(queue_[k].record).at;
    write_lines_below(text_.get() + from, bytes - from, end - k,
                      [&](size_t line) { return entries_.get(queue_[k + line].record).size; });
  }

  size_t width_;
  std::vector<uint32_t> numbers_;
  Slots<Entry> entries_;
  Slots<Info> infos_;
  std::unique_ptr<char[]> text_;
  size_t text_size_ = 0;
  std::vector<Queued> queue_;
  std::vector<unsigned char> again_;
  std::vector<Part> bad_;
  d4records_view view_;
  ListingWorkers* working_ = nullptr;  // running a take's parts
};

// `visit(lines, i)` for each record of `walk`, a batch of its record
// numbers at a time, in order, until it returns false; `build` (see
// ListingLines::take) must touch nothing shared. The lines queued go out
// before the next batch is taken. Returns the record the visit stopped at,
// or 0 when the walk ran to its end (or could not be read, reported).
template <class Info, class Build, class Visit>
uint32_t each_indexed_line(i4number_walk walk, Build build, Visit visit) {
  const d4records_view view = d4view_records(book_handles.ledger_table);
  // (Destroyed after the batches, whose takes it may run.)
  std::optional<ListingWorkers> workers;
  if (view.bytes != nullptr) workers.emplace(size_t(d4scan_parts(long(ListingLines<Info>::kBatch) * 4)));
  // Two batches: the next one's lines are made while this one's go out.
  ListingLines<Info> one(w4width()), other(w4width());
  ListingLines<Info>*lines = &one, *ahead = &other;
  std::vector<uint32_t> numbers;
  const auto take_numbers = [&] {
    numbers.resize(ListingLines<Info>::kBatch);
    const long got = i4walk_numbers(&walk, std::span(numbers));
    numbers.resize(size_t(std::max(got, 0L)));
    return got > 0;
  };
  ListingWorkers* threads = workers ? &*workers : nullptr;
  if (!take_numbers() || !lines->take(numbers, view, build, false, threads)) return 0;
  for (;;) {
    // The engine is asked for the next batch here, before its threads start.
    const bool more = take_numbers();
    const bool ahead_now = more && view.bytes != nullptr;
    // Waits for the threads whatever ends the visits (a report left at a
    // stop unwinds through here).
    struct Waiting {
      ListingLines<Info>* lines;
      ~Waiting() {
        if (lines) lines->finish_take();
      }
    } waiting{ahead_now ? ahead : nullptr};
    if (ahead_now) ahead->take(numbers, view, build, true, threads);
    for (size_t i = 0; i < lines->size(); ++i) {
      if (!visit(*lines, i)) {
        lines->flush();
        return lines->number(i);
      }
    }
    lines->flush();
    if (!more) return 0;
    if (ahead_now) {
      waiting.lines = nullptr;
      if (!ahead->finish_take()) return 0;
    } else if (!ahead->take(numbers, view, build, false, threads)) {
      // Without a view the next batch is read now, by the engine's threads.
      return 0;
    }
    std::swap(lines, ahead);
  }
}

// Leaves the ledger as the walk through `index` leaves it: standing on the
// record it stopped at, else past the end.
inline void stand_where_walk_ended(int index, uint32_t stopped) {
  d4pick_table(book_handles.ledger_table);
  i4make_current(index);
  if (stopped != 0)
    d4goto_record(long(stopped));
  else if (d4last_record() == 0)
    d4step(1);
}
