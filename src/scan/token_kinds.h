// Tokens and their kinds: a token's text is a word, an integer or a real,
// settled by its characters alone. The common cases are settled inline, the
// rest by a scan of the whole text.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scan/ascii_case.h"

enum TokenKind : int32_t {
  token_none = 0,
  token_word = 1,
  token_integer = 2,
  token_real = 3,
};

// A token of the current line: `length` characters at `text`, which points
// into the line itself or, for a text joined from quoted pieces, into the
// reader's token_chars (quote characters already removed). Valid until the
// next line is read.
struct Token {
  const char* text = nullptr;
  int32_t length = 0;
  int32_t kind = token_word;
  int32_t integer_value = 0;
  float real_value = 0.0f;
  // Where the token begins in the line (its opening quote, if it has one).
  int32_t line_position = 0;
};

// Kind and values of a token that the quick look of classify_token leaves
// open: signs, fractions and exponents, read digit by digit.
void classify_by_scan(Token& token, std::string_view text);

// Characters a number can start with; a token starting with any other is a
// word at once.
constexpr std::array<bool, 256> number_starts = [] {
  std::array<bool, 256> starts{};
  for (char c : std::string_view("0123456789+-. eE")) starts[static_cast<unsigned char>(c)] = true;
  return starts;
}();

// Could `c`, met after a sign and digits, still belong to a number?
inline bool may_continue_number(char c) {
  return c == '.' || c == 'e' || c == 'E' || c == ' ' || c == '+' || c == '-';
}

inline void make_word(Token& token) {
  token.kind = token_word;
  token.integer_value = 0;
  token.real_value = 0.0f;
}

// A token of a sign (or none) and digits alone, as classify_by_scan makes it.
inline void make_integer(Token& token, bool negative, uint32_t mantissa) {
  token.kind = token_integer;
  token.integer_value = static_cast<int32_t>(negative ? 0u - mantissa : mantissa);
  const float real = static_cast<float>(static_cast<double>(static_cast<int32_t>(mantissa)));
  token.real_value = negative ? -real : real;
}

// The common cases are settled in one look: a token whose first character
// cannot start a number is a word, a sign and digits alone make an integer,
// and a character after them that cannot continue a number makes a word. The
// rest goes through the scan.
inline void classify_token(Token& token) {
  const char* const text = token.text;
  const size_t size = static_cast<size_t>(token.length);
  if (size > 0 && !number_starts[static_cast<unsigned char>(text[0])]) {
    make_word(token);
    return;
  }
  size_t at = 0;
  bool negative = false;
  if (size > 0 && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    at = 1;
  }
  uint32_t mantissa = 0;
  while (at < size && ascii_is_digit(text[at]))
    mantissa = mantissa * 10u + static_cast<uint32_t>(text[at++] - '0');
  if (at == size) {
    make_integer(token, negative, mantissa);
  } else if (!may_continue_number(text[at])) {
    make_word(token);
  } else {
    classify_by_scan(token, std::string_view(text, size));
  }
}

// The value of eight digits, the first in the lowest byte, each as a byte
// 0-9: pairs, then fours, then all eight are put together by multiplying.
inline uint32_t eight_digit_value(uint64_t digits) {
  digits = digits * 10 + (digits >> 8);
  const uint64_t pairs = 0x000000FF000000FFu;
  return static_cast<uint32_t>(((digits & pairs) * (100 + (uint64_t{1000000} << 32)) +
                                ((digits >> 16) & pairs) * (1 + (uint64_t{10000} << 32))) >>
                               32);
}

// classify_token for a token of which 8 bytes from its text on may be read
// (the bytes past the token are left out). Its most common kinds are
// settled without a branch that depends on which it is: a token of one to
// eight digits alone is an integer of their value (which no such token can
// overflow, so it is the one the digit by digit reading makes), a token whose
// first character cannot start a number a word. The rest goes through
// classify_token.
inline void classify_padded_token(Token& token) {
  if constexpr (std::endian::native != std::endian::little) {
    classify_token(token);
  } else {
    uint64_t bytes = 0;
    std::memcpy(&bytes, token.text, sizeof bytes);
    const uint32_t size = static_cast<uint32_t>(token.length);
    const bool short_token = size - 1u < 8u;
    const uint32_t kept = short_token ? size : 8u;
    const uint64_t in_token = ~uint64_t{0} >> (8 * (8 - kept));
    const uint64_t nibbles = 0xF0F0F0F0F0F0F0F0u;
    const uint64_t threes = 0x3030303030303030u;
    // A byte is a digit when its high half is 3 and stays 3 with 6 added. A
    // carry out of a byte comes only from one that is not a digit, into the
    // byte after it.
    const uint64_t off = ((bytes & nibbles) ^ threes) |
                         (((bytes + 0x0606060606060606u) & nibbles) ^ threes);
    const bool digits = short_token && (off & in_token) == 0;
    const bool word = !number_starts[static_cast<unsigned char>(bytes & 0xFF)];
    if (!digits && !word) {
      classify_token(token);
      return;
    }
    // Leading zero digits fill the eight places.
    const uint32_t mantissa = eight_digit_value((bytes - threes) << (8 * (8 - kept)));
    const int32_t value = static_cast<int32_t>(mantissa);
    const float real = static_cast<float>(static_cast<double>(value));
    token.kind = digits ? token_integer : token_word;
    token.integer_value = digits ? value : 0;
    token.real_value = digits ? real : 0.0f;
  }
}
