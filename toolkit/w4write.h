// The window writer shared by the toolkit files: writes text at (row, column)
// of a window in a given attribute, by the same rules as w4text_at (screen or
// DOS handle). Internal to the toolkit.
#pragma once

#include <string_view>

namespace toolkit {

// -1 for a window that is not live; 0 otherwise.
int window_write(int window, int row, int column, std::string_view text, int attribute);
// The same into the current window in its text attribute, as w4text_at.
int current_write(int row, int column, std::string_view text);

}  // namespace toolkit
