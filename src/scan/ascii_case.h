// ASCII-only letter case helpers. Bytes 0x80 to 0xFF are ordinary characters:
// they are never folded and never passed to the C library's character classes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

inline char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool ascii_is_digit(char c) { return c >= '0' && c <= '9'; }

inline std::string ascii_lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// Two bytes that differ are the same letter in two cases only when they
// differ in the case bit alone and that bit set makes a lower case letter.
inline bool same_letter_ignoring_case(unsigned char x, unsigned char y) {
  return x == y || ((x ^ y) == 0x20u && static_cast<unsigned>((x | 0x20u) - 'a') < 26u);
}

// Letters are folded only where the bytes differ: keywords mostly come in
// the case they are compared with, so texts of eight bytes or more are
// compared eight bytes at a time (the last eight overlapping the ones
// before), and only a group that differs is looked at byte by byte.
inline bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const size_t size = a.size();
  if (size < 8) {
    for (size_t i = 0; i < size; ++i)
      if (!same_letter_ignoring_case(static_cast<unsigned char>(a[i]),
                                     static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }
  for (size_t at = 0;;) {
    uint64_t x = 0;
    uint64_t y = 0;
    std::memcpy(&x, a.data() + at, sizeof x);
    std::memcpy(&y, b.data() + at, sizeof y);
    if (x != y) {
      for (size_t i = at; i < at + 8; ++i)
        if (!same_letter_ignoring_case(static_cast<unsigned char>(a[i]),
                                       static_cast<unsigned char>(b[i])))
          return false;
    }
    if (at + 8 == size) return true;
    at = at + 16 <= size ? at + 8 : size - 8;
  }
}
