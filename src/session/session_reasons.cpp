// The catalogue of reasons a session file does not read (session_reasons.h).
#include "session/session_reasons.h"

namespace {

// The words are views of string literals, which live as long as the program, so a row owns
// nothing.
struct ReasonRow {
  SessionReason reason;
  std::string_view words;
};

// Rows are found by their reason, not by index, so their order is free. The order of the "%s"
// marks within a row is not: callers pass arguments by position.
constexpr ReasonRow reason_rows[] = {
    {reason_empty_file, "the session file is empty"},
    {reason_session_open, "expected \"(\" to open the session list, found %s"},
    {reason_session_keyword, "expected \"session\" after \"(\", found %s"},
    {reason_list_close, "expected \")\" to close the %s list, found %s"},
    {reason_list_item, "expected \"(\" or \")\" in the %s list, found %s"},
    {reason_list_keyword, "expected a keyword after \"(\", found %s"},
    {reason_number, "a number was expected, found %s"},
    {reason_number_range, "the number %s is out of range"},
    {reason_name, "a name was expected, found %s"},
    {reason_ends_inside, "the session file ends inside the %s list, opened on line %s"},
    {reason_unclosed_quote, "a quoted string is not closed"},
    {reason_no_routes, "the session file holds no routes"},
    {reason_no_resolution, "the %s list holds no resolution"},
    {reason_second_list, "a second %s list in the %s list"},
    {reason_unknown_unit, "the resolution unit %s is not one of inch, in, mil, mm, um, cm"},
    {reason_resolution_steps, "the resolution %s is not a positive number of steps"},
    {reason_odd_count, "a %s with an odd count of numbers"},
    {reason_qarc_numbers, "a qarc without its six numbers"},
    {reason_no_figure, "a wire without its figure"},
    {reason_second_figure, "a wire with a second figure"},
    {reason_via_place, "a via without its place"},
    {reason_side, "the side %s is not front or back"},
    {reason_quote_character, "a quote character was expected, found %s"},
    {reason_text_after, "expected the end of the file after the session list, found %s"},
};

std::string_view words_of(SessionReason reason) {
  for (const ReasonRow& row : reason_rows)
    if (row.reason == reason) return row.words;
  // Reached by a reason without a row. These words hold no "%s", so any arguments are dropped.
  return "the session file does not read";
}

}  // namespace

// Copies the words in one pass, putting the arguments in from left to right: reason_second_list
// with {"routes", "session"} gives "a second routes list in the session list". Inserted text is
// not scanned again, so a "%s" quoted from the file stays as it is.
std::string session_reason_text(SessionReason reason,
                                std::initializer_list<std::string_view> arguments) {
  const std::string_view words = words_of(reason);
  std::string out;
  auto argument = arguments.begin();
  for (size_t at = 0; at < words.size(); ++at) {
    // The length test comes before the look ahead; a "%" without an "s" after it is copied as it
    // stands.
    if (words[at] == '%' && at + 1 < words.size() && words[at + 1] == 's') {
      // With too few arguments the mark vanishes; surplus ones are ignored.
      if (argument != arguments.end()) out.append(*argument++);
      // Moves onto the "s"; the loop's own step then passes it.
      ++at;
      continue;
    }
    out.push_back(words[at]);
  }
  return out;
}
