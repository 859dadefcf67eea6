// The classes the splitter sorts the characters of a line into, and those
// it starts with.
#pragma once

#include <array>
#include <cstdint>

// How the splitter treats a character. char_stop marks the bytes that a line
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

// Character classes before configure_token_reader: blank and tab separate,
// the double quote quotes, "(" and ")" are tokens of their own.
inline std::array<uint8_t, 256> default_char_classes() {
  std::array<uint8_t, 256> classes{};
  classes[static_cast<unsigned char>(' ')] = char_blank;
  classes[static_cast<unsigned char>('\t')] = char_blank;
  classes[static_cast<unsigned char>('(')] = char_separator;
  classes[static_cast<unsigned char>(')')] = char_separator;
  classes[static_cast<unsigned char>('\\')] = char_backslash;
  classes[static_cast<unsigned char>('"')] = char_quote;
  classes[0] = char_end;
  return classes;
}

// The same classes for lines taken straight from the input block: there a
// backslash or a NUL stops the splitting, and the line feed marks the end.
inline std::array<uint8_t, 256> plain_line_classes(std::array<uint8_t, 256> classes) {
  classes[static_cast<unsigned char>('\\')] = char_stop;
  classes[0] = char_stop;
  classes[static_cast<unsigned char>('\n')] = char_end;
  return classes;
}

