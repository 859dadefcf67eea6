// The decimal digits of a whole number, written two at a time from a table of
// digit pairs: the quick path of every number the program writes; and runs
// of digits read eight at a time, the quick path of the numbers it reads.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// "00" to "99" one after the other.
inline constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// 10^0 to 10^19, every power of ten a 64-bit unsigned integer holds.
inline constexpr std::array<uint64_t, 20> powers_of_ten = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (uint64_t& slot : powers) {
    slot = power;
    power *= 10;
  }
  return powers;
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

// The number of digits the eight bytes at `at` begin with (8 when all are
// digits), and in `value` the number they make (0 for none). Bytes past the first
// non-digit do not matter: carries and borrows only run towards them.
inline size_t leading_digits(const char* at, uint32_t& value) {
  uint64_t bytes;
  std::memcpy(&bytes, at, 8);
  const uint64_t digits = bytes - 0x3030303030303030u;
  const uint64_t beyond = ((digits + 0x7676767676767676u) | digits) & 0x8080808080808080u;
  const size_t count = beyond == 0 ? 8 : static_cast<size_t>(std::countr_zero(beyond)) / 8;
  if (count == 0) {
    value = 0;
    return 0;
  }
  // The digits moved to the top, zeros before them, then valued in pairs,
  // fours and the eight at once.
  uint64_t top = digits << (64 - 8 * count);
  top = top * 10 + (top >> 8);
  top = (((top & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
         (((top >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
        32;
  value = static_cast<uint32_t>(top);
  return count;
}
