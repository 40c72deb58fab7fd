// Turning the text typed into a date field back into CCYYMMDD through the
// field's picture. Internal to the toolkit.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// The letters C, Y, M and D of the picture take up to two characters each (the
// rightmost of their run); a missing year, month or day is "01"; three or
// more M hold a month name, matched without regard to case by its first
// letters; blanks inside become "0". A text blank at every date position
// gives eight blanks. The result may name no real day: the caller checks it.
//
// A picture without the century: the date `held` before the edit (CCYYMMDD)
// keeps its century when the two-digit year typed is its own, so a date
// passed over is stored unchanged; any other two-digit year takes the
// century that puts the date nearest to today (the platform's clock). With
// no year in the picture either, the century is "19".
std::string date_from_edit(std::string_view edit, std::string_view picture, std::string_view held);

}  // namespace toolkit
