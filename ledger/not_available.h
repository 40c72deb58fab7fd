// Stand-in for a menu action that is not built yet: takes down and disposes
// of the menu, says so in a message box, and disposes of the backdrop, so that
// the menu loop shows the menu the row names.
#pragma once

inline constexpr const char* kNotAvailable = "This item is not available yet.";

void item_not_available();
