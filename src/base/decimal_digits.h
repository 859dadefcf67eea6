// The decimal digits of a whole number, written two at a time from a table of
// digit pairs: the quick path of every number the program writes.
#pragma once

#include <array>
#include <cstdint>

// "00" to "99" one after the other.
inline constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// How many decimal digits the magnitude has (one for zero).
template <class Unsigned>
inline int decimal_digit_count(Unsigned magnitude) {
  if (magnitude < 10) return 1;
  if (magnitude < 100) return 2;
  if (magnitude < 1000) return 3;
  if (magnitude < 10000) return 4;
  if (magnitude < 100000) return 5;
  if (magnitude < 1000000) return 6;
  int digits = 7;
  for (magnitude /= 1000000; magnitude >= 10; magnitude /= 10) ++digits;
  return digits;
}

// Writes the digits of the magnitude at `first`; gives the end.
template <class Unsigned>
inline char* put_decimal_digits(char* first, Unsigned magnitude) {
  char* const end = first + decimal_digit_count(magnitude);
  char* at = end;
  while (magnitude >= 100) {
    const auto pair = static_cast<size_t>(magnitude % 100);
    magnitude /= 100;
    at -= 2;
    at[0] = digit_pairs[2 * pair];
    at[1] = digit_pairs[2 * pair + 1];
  }
  if (magnitude >= 10) {
    at[-2] = digit_pairs[2 * static_cast<size_t>(magnitude)];
    at[-1] = digit_pairs[2 * static_cast<size_t>(magnitude) + 1];
  } else {
    at[-1] = static_cast<char>('0' + magnitude);
  }
  return end;
}
