// XML text of the picture: texts and names escaped as character references,
// so that the file itself stays ASCII, the characters an escaped text shows,
// and the numbers and attributes of the picture's own layout.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/text_out.h"

// Appends the text escaped for XML. The blank code of quoted names shows as a
// visible blank, other control bytes as their control pictures and bytes
// 0x80-0xFF as the Latin-1 characters. `utf8`: the text is UTF-8 (names of
// the basic output form), whose two-byte characters are written as one
// reference each; otherwise every byte is a character of its own.
void append_escaped(std::string& out, std::string_view text, bool utf8);
// Characters a text shows: a character reference shows one.
size_t shown_length(std::string_view escaped);

// A number of the picture's own layout: the shortest text that reads back as
// the same float, so that the frame keeps its precision far from the origin.
void put_layout_number(TextOut& out, double value);
// ` name="value"`, the value as it is.
void put_text_attribute(TextOut& out, std::string_view name, std::string_view value);
// The id of a definition: its kind letter and its index.
void put_index_id(TextOut& out, char kind, size_t index);
