// The line nearly every wire of a large design is written as,
// `(line (pt X Y) (pt X Y) (width W) (netNameRef "NAME"))`, with whole
// numbers, recognised by the splitter in one look: its values and its net's
// name are kept in one record in place of eighteen of its tokens, which a
// reader that wants them gets split the ordinary way after all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scan/ascii_case.h"

// A wire line's values, as the tokens of its numbers would hold them, and
// the text of the net name's token; both views point into the line.
struct WireLine {
  float start_x = 0.0f;
  float start_y = 0.0f;
  float end_x = 0.0f;
  float end_y = 0.0f;
  float width = 0.0f;
  int32_t name_length = 0;
  const char* name = nullptr;
  // The name's folded_hash, taken by the splitter so that the reader of
  // the record finds the net without hashing it again.
  uint64_t name_hash = 0;
  // The whole line, for splitting it after all.
  const char* line = nullptr;
  size_t line_length = 0;
};

inline std::string_view wire_net_name(const WireLine& wire) {
  return std::string_view(wire.name, static_cast<size_t>(wire.name_length));
}

// Where the tokens the splitter still makes of a wire line begin: the "("
// and "line" it opens with and the ")" closing it.
struct WireLineTokens {
  const char* open = nullptr;
  const char* close = nullptr;
};

// Whether the classes treat every character of the form as it is written
// (blanks, parentheses as separators, letters, digits and the minus sign as
// ordinary characters, the double quote as the quote): only then are wire
// lines recognised.
bool wire_lines_recognisable(const std::array<uint8_t, 256>& classes);

// Recognises a wire line's form at `at`, the first non-blank character of a
// line that begins at `line_begin` and whose end mark (a byte of class
// char_end) is at `line_end`: each number a run of one to nine digits, with
// a minus sign or none, the name a quoted part without backslashes, not
// empty. On a match `wire` holds the values (and the line from `line_begin`
// to `line_end`), `tokens` where the remaining tokens are, and the place
// after the ")" closing the line is returned; null otherwise.
const char* recognise_wire_line(const uint8_t* classes, const char* line_begin, const char* at,
                                const char* line_end, WireLine& wire, WireLineTokens& tokens);
