// Token scanner of session files, over the whole file held in memory: "("
// and ")" are tokens, blanks, tabs, CR and LF separate tokens, and a quoted
// string is one token. Every token knows its physical line and byte column.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/decimal_digits.h"
#include "scan/ascii_case.h"
#include "session/session_records.h"

enum SessionTokenKind : int32_t {
  session_token_end = 0,    // no more input
  session_token_open = 1,   // "("
  session_token_close = 2,  // ")"
  session_token_word = 3,   // a run of characters up to a separator
  session_token_quoted = 4, // a quoted string, closed
  session_token_unclosed = 5, // a quoted string that the input ends inside
};

struct SessionToken {
  SessionTokenKind kind = session_token_end;
  std::string_view raw;    // the token as it stands in the file, quotes included
  std::string_view value;  // its text: a quoted string without its quotes
  SessionPlace place;
};

struct SessionScanner {
  std::string_view text;
  size_t position = 0;
  int64_t line = 1;
  size_t line_start = 0;  // offset of the first byte of the current line
  // Quote characters: the double quote always, and this one besides (the
  // design file's quote, then the one a parser list sets).
  char second_quote = 0;
};

void start_scanner(SessionScanner& scanner, std::string_view text, char second_quote);
// The next token. Inline: a session holds millions of them, nearly all
// words and parentheses; quoted strings and the end are read out of line.
inline SessionToken next_session_token(SessionScanner& scanner);
// The next character that is not a blank or line end, taken as a token of
// its own whatever it is (the character after "string_quote" may be a quote
// character); a "(" or ")" is still handed out as such.
SessionToken next_raw_character(SessionScanner& scanner);
// Where the input ends: the last line and the column after its last
// character (a final line end belongs to the line it ends).
SessionPlace end_of_input_place(std::string_view text);

// A line or column number capped to 32 bits.
inline int32_t session_clamped(int64_t value) {
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// The line and column of an offset on the scanner's current line.
inline SessionPlace session_place_at(const SessionScanner& scanner, size_t offset) {
  return SessionPlace{session_clamped(scanner.line),
                      session_clamped(static_cast<int64_t>(offset - scanner.line_start) + 1)};
}

// The out-of-line parts of next_session_token: the end of the input, and a
// quoted string from its opening quote at scanner.position.
SessionToken session_end_token(const SessionScanner& scanner);
SessionToken quoted_session_token(SessionScanner& scanner);

// How a byte stands between and in tokens: blank, line feed, a byte that
// ends a word ("(" and ")"), or any other.
enum SessionCharKind : uint8_t {
  session_char_other = 0,
  session_char_blank = 1,
  session_char_line_feed = 2,
  session_char_parenthesis = 3,
};

struct SessionCharKinds {
  uint8_t of[256] = {};
  constexpr SessionCharKinds() {
    of[static_cast<unsigned char>(' ')] = session_char_blank;
    of[static_cast<unsigned char>('\t')] = session_char_blank;
    of[static_cast<unsigned char>('\r')] = session_char_blank;
    of[static_cast<unsigned char>('\n')] = session_char_line_feed;
    of[static_cast<unsigned char>('(')] = session_char_parenthesis;
    of[static_cast<unsigned char>(')')] = session_char_parenthesis;
  }
};

inline constexpr SessionCharKinds session_char_kinds;

inline uint8_t session_char_kind(char c) {
  return session_char_kinds.of[static_cast<unsigned char>(c)];
}

// How many of the eight bytes at `at` are spaces before the first that is
// not one.
inline size_t leading_spaces(const char* at) {
  const uint64_t others = word_at(at) ^ 0x2020202020202020u;  // a zero byte for each space
  return others == 0 ? 8 : static_cast<size_t>(std::countr_zero(others)) / 8;
}

// Passes over blanks and line ends, counting the lines. The spaces of a
// session's indentation are taken eight bytes at a time.
inline void skip_session_blanks(SessionScanner& scanner) {
  const char* const text = scanner.text.data();
  const size_t size = scanner.text.size();
  size_t at = scanner.position;
  while (at < size) {
    const uint8_t kind = session_char_kind(text[at]);
    if (kind == session_char_blank) {
      ++at;
      while (size - at >= 8) {
        const size_t spaces = leading_spaces(text + at);
        at += spaces;
        if (spaces < 8) break;
      }
    } else if (kind == session_char_line_feed) {
      scanner.line++;
      ++at;
      scanner.line_start = at;
    } else {
      break;
    }
  }
  scanner.position = at;
}

inline SessionToken next_session_token(SessionScanner& scanner) {
  skip_session_blanks(scanner);
  const std::string_view text = scanner.text;
  const size_t start = scanner.position;
  if (start >= text.size()) return session_end_token(scanner);
  const char first = text[start];
  if (first == '"' || (scanner.second_quote != 0 && first == scanner.second_quote))
    return quoted_session_token(scanner);
  SessionToken token;
  token.place = session_place_at(scanner, start);
  size_t at = start + 1;
  if (first == '(' || first == ')') {
    token.kind = first == '(' ? session_token_open : session_token_close;
  } else {
    while (at < text.size() && session_char_kind(text[at]) == session_char_other) ++at;
    token.kind = session_token_word;
  }
  token.raw = token.value = text.substr(start, at - start);
  scanner.position = at;
  return token;
}

// The next token when it is a whole number of up to 15 digits with an
// optional sign, the bulk of a session's numbers: its value in `value` and
// the token passed over, as next_session_token would pass over it. False
// for any other token, which is then still to be read: the scanner has
// only passed the blanks before it.
inline bool next_plain_whole_number(SessionScanner& scanner, double& value) {
  skip_session_blanks(scanner);
  const char* const text = scanner.text.data();
  const size_t size = scanner.text.size();
  const size_t start = scanner.position;
  if (start >= size) return false;
  if (scanner.second_quote != 0 && text[start] == scanner.second_quote) return false;
  size_t at = start;
  const bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  const size_t digits_from = at;
  int64_t whole = 0;
  if (size - at >= 16) {
    // Eight digits at a time: a second eight would make more than 15.
    uint32_t part = 0;
    size_t count = leading_digits(text + at, part);
    whole = part;
    at += count;
    if (count == 8) {
      count = leading_digits(text + at, part);
      if (count == 8) return false;
      whole = whole * static_cast<int64_t>(powers_of_ten[count]) + part;
      at += count;
    }
  } else {
    while (at < size && ascii_is_digit(text[at])) {
      if (at - digits_from == 15) return false;
      whole = whole * 10 + (text[at] - '0');
      ++at;
    }
  }
  if (at == digits_from) return false;
  if (at < size && session_char_kind(text[at]) == session_char_other) return false;
  value = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
  scanner.position = at;
  return true;
}
