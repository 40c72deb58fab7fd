// The stored texts of several fields of the current record, read in one
// engine call (f4as_views), for the lines that print most of a record.
// Valid as f4as_view's texts are: until the record buffer next changes.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/d4.h"

template <size_t N>
std::array<std::string_view, N> field_texts(const std::array<int, N>& fields) {
  std::array<std::string_view, N> texts;
  f4as_views(fields, texts);
  return texts;
}
