// Number formats as strings, for the toolkit files (w4format_long and
// w4format_double of w4.h write the same into a caller's buffer). Widths are
// cut to 0..128.
#pragma once

#include <string>

namespace toolkit {

std::string format_long(long value, int width);
std::string format_double(double value, int width, int decimals);

}  // namespace toolkit
