// What the user saw whenever a key was read during a scripted run: the
// screen, the cursor and the number of ledger records at that moment. A key
// may also be given something to do as it is read (lifting a full disk, say).
//
// One KeysSeen at a time; it removes its key filter when it goes.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/d4.h"
#include "data/book_handles.h"
#include "platform/keyboard.h"
#include "platform/scripted_console.h"
#include "platform/video.h"

namespace ledger_test {

struct KeySeen {
  int key;
  std::string screen;  // screen_dump() while the key was awaited
  int cursor_row, cursor_column;
  long ledger_records;
};

class KeysSeen {
 public:
  KeysSeen() {
    active() = this;
    previous_ = kbd_set_filter(note);
  }
  ~KeysSeen() {
    kbd_set_filter(previous_);
    active() = nullptr;
  }
  KeysSeen(const KeysSeen&) = delete;
  KeysSeen& operator=(const KeysSeen&) = delete;

  // Runs `action` when `key` is next read.
  void on_key(int key, std::function<void()> action) {
    key_ = key;
    action_ = std::move(action);
  }
  const std::vector<KeySeen>& seen() const { return seen_; }
  // The first key read while the screen showed `text`, or nullptr.
  const KeySeen* first_showing(const std::string& text) const {
    for (const KeySeen& k : seen_)
      if (k.screen.find(text) != std::string::npos) return &k;
    return nullptr;
  }

 private:
  static KeysSeen*& active() {
    static KeysSeen* a = nullptr;
    return a;
  }
  static int note(int key) {
    KeysSeen* self = active();
    if (!self) return key;
    const int previous = d4pick_table(book_handles.ledger_table);
    self->seen_.push_back({key, screen_dump(), video_cursor_row(), video_cursor_column(), d4record_count()});
    d4pick_table(previous);
    if (self->action_ && key == self->key_) std::exchange(self->action_, nullptr)();
    return self->previous_ ? self->previous_(key) : key;
  }

  kbd_filter previous_ = nullptr;
  std::vector<KeySeen> seen_;
  int key_ = 0;
  std::function<void()> action_;
};

}  // namespace ledger_test
