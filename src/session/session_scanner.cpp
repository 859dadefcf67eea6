// Token scanner of session files (session_scanner.h).
#include "session/session_scanner.h"

#include <algorithm>

namespace {

int32_t clamped(int64_t value) {
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// Which bytes end a word: blanks, line ends and parentheses.
struct SeparatorTable {
  bool ends_word[256] = {};
  constexpr SeparatorTable() {
    for (const unsigned char c : {' ', '\t', '\r', '\n', '(', ')'}) ends_word[c] = true;
  }
};

constexpr SeparatorTable separators;

bool is_separator(char c) { return separators.ends_word[static_cast<unsigned char>(c)]; }

bool is_quote(const SessionScanner& scanner, char c) {
  return c == '"' || (scanner.second_quote != 0 && c == scanner.second_quote);
}

SessionPlace place_at(const SessionScanner& scanner, size_t offset) {
  return SessionPlace{clamped(scanner.line),
                      clamped(static_cast<int64_t>(offset - scanner.line_start) + 1)};
}

// Passes over blanks and line ends, counting the lines.
void skip_blanks(SessionScanner& scanner) {
  const std::string_view text = scanner.text;
  size_t at = scanner.position;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '\n') {
      scanner.line++;
      scanner.line_start = at + 1;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      break;
    }
    ++at;
  }
  scanner.position = at;
}

SessionToken end_token(const SessionScanner& scanner) {
  SessionToken token;
  token.kind = session_token_end;
  token.place = end_of_input_place(scanner.text);
  return token;
}

// A quoted string from its opening quote at scanner.position: it ends at
// the same quote character; line ends inside it are counted.
SessionToken quoted_token(SessionScanner& scanner) {
  const std::string_view text = scanner.text;
  const size_t start = scanner.position;
  const char quote = text[start];
  SessionToken token;
  token.place = place_at(scanner, start);
  size_t at = start + 1;
  while (at < text.size() && text[at] != quote) {
    if (text[at] == '\n') {
      scanner.line++;
      scanner.line_start = at + 1;
    }
    ++at;
  }
  if (at >= text.size()) {
    token.kind = session_token_unclosed;
    token.raw = text.substr(start);
    token.value = token.raw.substr(1);
    scanner.position = text.size();
    return token;
  }
  token.kind = session_token_quoted;
  token.raw = text.substr(start, at + 1 - start);
  token.value = text.substr(start + 1, at - start - 1);
  scanner.position = at + 1;
  return token;
}

}  // namespace

void start_scanner(SessionScanner& scanner, std::string_view text, char second_quote) {
  scanner = SessionScanner{};
  scanner.text = text;
  scanner.second_quote = second_quote == '"' ? 0 : second_quote;
  // A byte order mark that an editor put before the first list is passed
  // over; columns still count its bytes.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") scanner.position = 3;
}

SessionToken next_session_token(SessionScanner& scanner) {
  skip_blanks(scanner);
  const std::string_view text = scanner.text;
  const size_t start = scanner.position;
  if (start >= text.size()) return end_token(scanner);
  const char first = text[start];
  if (is_quote(scanner, first)) return quoted_token(scanner);
  SessionToken token;
  token.place = place_at(scanner, start);
  if (first == '(' || first == ')') {
    token.kind = first == '(' ? session_token_open : session_token_close;
    token.raw = token.value = text.substr(start, 1);
    scanner.position = start + 1;
    return token;
  }
  size_t at = start + 1;
  while (at < text.size() && !is_separator(text[at])) ++at;
  token.kind = session_token_word;
  token.raw = token.value = text.substr(start, at - start);
  scanner.position = at;
  return token;
}

SessionToken next_raw_character(SessionScanner& scanner) {
  skip_blanks(scanner);
  const size_t start = scanner.position;
  if (start >= scanner.text.size()) return end_token(scanner);
  SessionToken token;
  token.place = place_at(scanner, start);
  const char c = scanner.text[start];
  token.kind = c == '(' ? session_token_open : c == ')' ? session_token_close : session_token_word;
  token.raw = token.value = scanner.text.substr(start, 1);
  scanner.position = start + 1;
  return token;
}

SessionPlace end_of_input_place(std::string_view text) {
  if (text.empty()) return SessionPlace{1, 1};
  size_t end = text.size();
  // A final line end belongs to the last line; its CR too.
  if (text[end - 1] == '\n') {
    --end;
    if (end > 0 && text[end - 1] == '\r') --end;
  }
  const size_t line_ends = static_cast<size_t>(std::count(text.begin(), text.begin() + end, '\n'));
  const size_t last_break = text.find_last_of('\n', end == 0 ? 0 : end - 1);
  const size_t line_start =
      (last_break == std::string_view::npos || last_break >= end) ? 0 : last_break + 1;
  return SessionPlace{clamped(static_cast<int64_t>(line_ends) + 1),
                      clamped(static_cast<int64_t>(end - line_start) + 1)};
}
