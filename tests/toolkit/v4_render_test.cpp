// What the terminal renderer sends after one keystroke on a full browse
// screen: exactly the cells that keystroke changed in video memory.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyboard.h"
#include "platform/screen_renderer.h"
#include "tests/toolkit/v4_fixture.h"

namespace v4_test {
namespace {

using Cell = std::pair<int, int>;  // row, column

// The cells a renderer's bytes write glyphs into: cursor moves are
// "CSI row;column H", every other CSI sequence leaves the place alone, and
// each UTF-8 character is one glyph in the next column.
std::set<Cell> cells_written(const std::string& bytes) {
  std::set<Cell> cells;
  int row = -1, column = -1;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
      if (end < bytes.size() && bytes[end] == 'H') {
        const std::string params = bytes.substr(i + 2, end - i - 2);
        const size_t semi = params.find(';');
        row = std::stoi(params.substr(0, semi)) - 1;
        column = std::stoi(params.substr(semi + 1)) - 1;
      }
      i = end + 1;
      continue;
    }
    if ((b & 0xc0) != 0x80 && b >= 0x20) cells.insert({row, column++});
    ++i;
  }
  return cells;
}

std::vector<VideoCell> snapshot() {
  std::vector<VideoCell> cells(static_cast<size_t>(kScreenRows * kScreenCols));
  video_save(0, 0, kScreenRows - 1, kScreenCols - 1, cells.data());
  return cells;
}

std::set<Cell> cells_changed(const std::vector<VideoCell>& before, const std::vector<VideoCell>& after) {
  std::set<Cell> cells;
  for (int i = 0; i < kScreenRows * kScreenCols; ++i) {
    const auto& a = before[static_cast<size_t>(i)];
    const auto& b = after[static_cast<size_t>(i)];
    if (a.ch != b.ch || a.attr != b.attr) cells.insert({i / kScreenCols, i % kScreenCols});
  }
  return cells;
}

// The terminal's picture is brought up to date just before the Down is
// handled; what the renderer sends afterwards is that one key's redraw.
struct BeforeDown {
  ScreenRenderer renderer;
  std::vector<VideoCell> video;
  bool taken = false;
};
BeforeDown* before_down = nullptr;

int take_picture_at_down(int key) {
  if (key == key::down && before_down != nullptr && !before_down->taken) {
    std::string discarded;
    before_down->renderer.render(discarded);
    before_down->video = snapshot();
    before_down->taken = true;
  }
  return key;
}

class RenderTest : public ScreenTest {
 protected:
  // Runs the browse screen over 40 records with `keys` (one Down among
  // them); returns the bytes the renderer sends for that Down.
  std::string bytes_for_down(std::initializer_list<int> keys) {
    make_people(many_people());
    BeforeDown state;
    before_down = &state;
    kbd_set_filter(take_picture_at_down);
    const bool ended = run(keys);
    kbd_set_filter(nullptr);
    before_down = nullptr;
    EXPECT_FALSE(ended);
    EXPECT_TRUE(state.taken);
    std::string bytes;
    state.renderer.render(bytes);
    changed_ = cells_changed(state.video, snapshot());
    return bytes;
  }
  static std::vector<Person> many_people() {
    static std::vector<std::string> names;
    names.clear();
    for (int i = 1; i <= 40; ++i) names.push_back("P" + std::to_string(100 + i));
    std::vector<Person> rows;
    for (int i = 0; i < 40; ++i) rows.push_back({names[static_cast<size_t>(i)].c_str(), i, "19900101"});
    return rows;
  }
  std::set<Cell> changed_;
};

TEST_F(RenderTest, DownInsideTheRowsSendsOnlyTheCursor) {
  const std::string bytes = bytes_for_down({'Z', key::down});
  EXPECT_TRUE(changed_.empty());
  EXPECT_TRUE(cells_written(bytes).empty());
  // Row 1 of the list (screen row 6), the first field's column (screen 2).
  EXPECT_EQ(bytes, "\x1b[7;3H\x1b[?25h");
}

TEST_F(RenderTest, DownOnTheLastRowSendsTheChangedCellsAndNoOthers) {
  const std::string bytes = bytes_for_down({'Z', key::pgdn, key::down});
  EXPECT_EQ(list_name(0), "P102");
  EXPECT_FALSE(changed_.empty());
  EXPECT_EQ(cells_written(bytes), changed_);
}

}  // namespace
}  // namespace v4_test
