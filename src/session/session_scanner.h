// Token scanner of session files, over the whole file held in memory: "("
// and ")" are tokens, blanks, tabs, CR and LF separate tokens, and a quoted
// string is one token. Every token knows its physical line and byte column.
#pragma once

#include <cstdint>
#include <string_view>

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
SessionToken next_session_token(SessionScanner& scanner);
// The next character that is not a blank or line end, taken as a token of
// its own whatever it is (the character after "string_quote" may be a quote
// character); a "(" or ")" is still handed out as such.
SessionToken next_raw_character(SessionScanner& scanner);
// Where the input ends: the last line and the column after its last
// character (a final line end belongs to the line it ends).
SessionPlace end_of_input_place(std::string_view text);
