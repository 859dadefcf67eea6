// Tokens and their kinds: a token's text is a word, an integer or a real,
// settled by its characters alone. The common cases are settled inline, the
// rest by a scan of the whole text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// The longest token text handed out; longer tokens are cut.
constexpr size_t max_token_length = 1023;

inline std::string_view token_text(const Token& token) {
  return std::string_view(token.text, static_cast<size_t>(token.length));
}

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
