// An entry field's value as text: set-up of its sizes, the text it shows,
// the edit text and picture a read starts from, and storing an edit text back
// into its data. Internal to the toolkit.
//
// REQUIRES: the field handle is live.
#pragma once

#include <string>

#include "toolkit/g4picture.h"

namespace toolkit {

// Fixes data length, display width and decimals from the picture, the kind and
// the current value (done for every field when a read starts).
void field_set_up(int field);
// The whole text of the value as shown (data-length characters for text
// kinds, display-width for numbers), literals of the picture in place.
std::string field_value_text(int field);
// The picture a read uses: the field's own, or its kind's default.
Picture field_edit_picture(int field);
// The text a read starts from: the value text, with the default picture's
// "." put in place.
std::string field_edit_text(int field, const Picture& picture);
// Stores an edit text into the field's data.
void field_store(int field, const std::string& edit, const Picture& picture);
// True when the field is a date whose stored value is neither blank nor a
// real calendar day.
bool field_holds_bad_date(int field);
// A stored CCYYMMDD date through a picture; a blank date shows the
// picture's literals only.
std::string date_shown(const std::string& ccyymmdd, const std::string& picture);
// Writes the value at the field's place in its attribute (current window),
// from character `offset` of the text, display-width characters.
void field_show(int field, const std::string& text, int offset);

}  // namespace toolkit
