// The classes of characters the splitting of lines tells apart.
#pragma once

#include <cstdint>

// How split_line treats a character. char_stop marks the bytes that a line
// taken straight from the input block cannot hold (backslash, NUL): such a
// line is read as a logical line instead. char_end marks the byte just past
// a line, which no line holds: a NUL after a logical line (which has its
// NULs turned to blanks), a line feed after a line of the block.
enum CharClass : uint8_t {
  char_ordinary = 0,
  char_backslash,
  char_blank,
  char_separator,
  char_quote,
  char_stop,
  char_end,
};
