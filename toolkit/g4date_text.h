// Turning the text typed into a date field back into CCYYMMDD through the
// field's picture. Internal to the toolkit.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// The letters C, Y, M and D of the picture take up to two characters each (the
// rightmost of their run); a missing century is "19", a missing year, month
// or day "01"; three or more M hold a month name, matched without regard to
// case by its first letters; blanks inside become "0". A text blank at every
// date position gives eight blanks. The result may name no real day: the
// caller checks it.
std::string date_from_edit(std::string_view edit, std::string_view picture);

}  // namespace toolkit
