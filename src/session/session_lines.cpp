// The error and warning lines of a session file (session_lines.h): the file
// name, line and column of the place, then the text.
#include "session/session_lines.h"

#include "base/report.h"

namespace {

// Counts bytes of the token before escaping: each may grow to four characters, so up to 160 can
// stand between the quotes, before the dots.
constexpr size_t longest_shown_token = 40;

}  // namespace

std::string printable_session_token(std::string_view token) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  const bool cut = token.size() > longest_shown_token;
  const std::string_view shown = cut ? token.substr(0, longest_shown_token) : token;
  std::string out = "\"";
  for (const char c : shown) {
    // Where char is signed, a byte above 127 would be negative and its shifted value would index
    // before hex_digits.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126) {
      out += "\\x";
      // High half first: byte 10 gives 0 and 10, shown as \x0A.
      out.push_back(hex_digits[byte >> 4]);
      out.push_back(hex_digits[byte & 15]);
    } else {
      out.push_back(c);
    }
  }
  if (cut) out += "...";
  // The quotes must stay the first and last characters, since shown_keyword in the session reader
  // strips one from each end.
  out += "\"";
  return out;
}

namespace {

// Ends in a space, so both callers append their text directly.
std::string place_line(std::string_view severity, const std::string& file_name,
                       SessionPlace place) {
  std::string out = "# ";
  out += severity;
  out += ": ";
  out += file_name;
  out += ':';
  out += std::to_string(place.line);
  out += ':';
  out += std::to_string(place.column);
  out += ": ";
  return out;
}

}  // namespace

void report_session_failure(Report& report, const std::string& file_name, SessionPlace place,
                            std::string_view reason) {
  std::string line = place_line("ERROR", file_name, place);
  line += reason;
  line += ".\n";
  report_text(report, line);
}

void report_session_warning(Report& report, const std::string& file_name, SessionPlace place,
                            std::string_view text) {
  std::string line = place_line("WARNING", file_name, place);
  line += text;
  line += "\n";
  report_text(report, line);
}
