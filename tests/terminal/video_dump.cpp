#include "video_dump.h"

#include <cstdio>
#include <fstream>

#include "platform/cp437.h"
#include "platform/video.h"

bool video_dump_to(const std::string& path) {
  std::string text;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) utf8_append(text, cp437_to_unicode(video_cell(r, c).ch));
    text += '\n';
    for (int c = 0; c < kScreenCols; ++c) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", video_cell(r, c).attr);
      text += hex;
    }
    text += '\n';
  }
  // Written whole under a temporary name, then renamed, so that a poller
  // never reads half a dump.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!(out << text)) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}
