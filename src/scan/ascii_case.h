// ASCII-only letter case helpers. Bytes 0x80 to 0xFF are ordinary characters:
// they are never folded and never passed to the C library's character classes.
#pragma once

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

// Letters are folded only where the bytes differ: keywords mostly come in
// the case they are compared with.
// Two bytes that differ are the same letter in two cases only when they
// differ in the case bit alone and that bit set makes a lower case letter.
inline bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    if ((x ^ y) != 0x20u || static_cast<unsigned>((x | 0x20u) - 'a') >= 26u) return false;
  }
  return true;
}
