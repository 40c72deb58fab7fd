// Writes video memory to a text file for the terminal tests to compare with
// what tmux shows: per row one line of UTF-8 text, then one line of the 80
// attributes as two hex digits each.
#pragma once

#include <string>

bool video_dump_to(const std::string& path);
