// Token scanner of session files (session_scanner.h).
#include "session/session_scanner.h"

#include <algorithm>

namespace {

// Where the input ends, from a scanner that has counted its lines up to the
// end: as end_of_input_place, without counting them again.
SessionPlace end_place(const SessionScanner& scanner) {
  const std::string_view text = scanner.text;
  if (text.empty() || text.back() != '\n')
    return session_place_at(scanner, text.size());
  // A final line end belongs to the last line; its CR too.
  size_t end = text.size() - 1;
  if (end > 0 && text[end - 1] == '\r') --end;
  const size_t last_break = text.find_last_of('\n', end == 0 ? 0 : end - 1);
  const size_t line_start =
      (last_break == std::string_view::npos || last_break >= end) ? 0 : last_break + 1;
  return SessionPlace{session_clamped(scanner.line - 1),
                      session_clamped(static_cast<int64_t>(end - line_start) + 1)};
}

}  // namespace

SessionToken session_end_token(const SessionScanner& scanner) {
  SessionToken token;
  token.kind = session_token_end;
  token.place = end_place(scanner);
  return token;
}

// A quoted string ends at the same quote character; line ends inside it are
// counted.
SessionToken quoted_session_token(SessionScanner& scanner) {
  const std::string_view text = scanner.text;
  const size_t start = scanner.position;
  const char quote = text[start];
  SessionToken token;
  token.place = session_place_at(scanner, start);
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

void start_scanner(SessionScanner& scanner, std::string_view text, char second_quote) {
  scanner = SessionScanner{};
  scanner.text = text;
  scanner.second_quote = second_quote == '"' ? 0 : second_quote;
  // A byte order mark that an editor put before the first list is passed
  // over; columns still count its bytes.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") scanner.position = 3;
}

SessionToken next_raw_character(SessionScanner& scanner) {
  skip_session_blanks(scanner);
  const size_t start = scanner.position;
  if (start >= scanner.text.size()) return session_end_token(scanner);
  SessionToken token;
  token.place = session_place_at(scanner, start);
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
  return SessionPlace{session_clamped(static_cast<int64_t>(line_ends) + 1),
                      session_clamped(static_cast<int64_t>(end - line_start) + 1)};
}
