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

// Eight bytes with their upper case ASCII letters made lower case, all at
// once: a byte of 0x80 or more is left as it is.
inline uint64_t ascii_lowered_word(uint64_t word) {
  constexpr uint64_t ones = 0x0101010101010101ull;
  constexpr uint64_t highs = 0x8080808080808080ull;
  const uint64_t low_bits = word & ~highs;
  // The high bit of each byte set where its low seven bits are at least
  // 'A', and where they are past 'Z'; no sum carries into the next byte.
  const uint64_t from_a = low_bits + (0x80u - 'A') * ones;
  const uint64_t past_z = low_bits + (0x80u - 'Z' - 1) * ones;
  const uint64_t upper = from_a & ~past_z & ~word & highs;
  return word | (upper >> 2);
}

// The `size` bytes at `at`, at least sizeof(Half) and at most twice that,
// as one word: two loads that may overlap.
template <class Half>
uint64_t two_loads(const char* at, size_t size) {
  Half low = 0;
  Half high = 0;
  std::memcpy(&low, at, sizeof low);
  std::memcpy(&high, at + size - sizeof high, sizeof high);
  return low | (static_cast<uint64_t>(high) << (8 * (size - sizeof high)));
}

// The `size` bytes at `at` (fewer than eight) as one word, the bytes above
// them zero, as a copy of a varying length would cost a call.
inline uint64_t short_word(const char* at, size_t size) {
  if (size >= 4) return two_loads<uint32_t>(at, size);
  if (size >= 2) return two_loads<uint16_t>(at, size);
  return size == 1 ? static_cast<unsigned char>(*at) : 0u;
}

inline uint64_t word_at(const char* at) {
  uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

inline bool same_words_ignoring_case(uint64_t x, uint64_t y) {
  return x == y || ascii_lowered_word(x) == ascii_lowered_word(y);
}

// Texts are compared eight bytes at a time (the last eight of a longer text
// overlapping the ones before), letters folded only where the bytes differ:
// keywords mostly come in the case they are compared with.
inline bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const size_t size = a.size();
  if (size < 8) return same_words_ignoring_case(short_word(a.data(), size), short_word(b.data(), size));
  for (size_t at = 0;;) {
    if (!same_words_ignoring_case(word_at(a.data() + at), word_at(b.data() + at))) return false;
    if (at + 8 == size) return true;
    at = at + 16 <= size ? at + 8 : size - 8;
  }
}

// A hash of the text that ignores ASCII letter case, taken eight bytes at a
// time: names are hashed on every lookup of a large design's indexes.
inline uint64_t folded_hash(std::string_view text) {
  constexpr uint64_t mix = 0x9E3779B97F4A7C15ull;
  uint64_t hash = (text.size() + 1) * mix;
  size_t at = 0;
  for (; text.size() - at >= 8; at += 8) {
    hash = (hash ^ ascii_lowered_word(word_at(text.data() + at))) * mix;
    hash ^= hash >> 29;
  }
  const uint64_t rest = short_word(text.data() + at, text.size() - at);
  hash = (hash ^ ascii_lowered_word(rest)) * mix;
  hash ^= hash >> 32;
  hash *= 0xD6E8FEB86659FD93ull;
  return hash ^ (hash >> 32);
}
