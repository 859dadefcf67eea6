// Recognising the usual wire line in one look: its fixed texts compared a
// word at a time, its numbers valued as their digits are passed.
#include "scan/wire_lines.h"

#include <cstring>

#include "base/decimal_digits.h"
#include "scan/ascii_case.h"
#include "scan/char_classes.h"
#include "scan/token_kinds.h"

namespace {

// Whether the n bytes at `a` equal those at `b`, compared eight at a time
// (fewer in one word); n is known where it is called, so the loop unfolds.
inline bool same_bytes(const char* a, const char* b, size_t n) {
  size_t at = 0;
  for (; at + 8 <= n; at += 8)
    if (word_at(a + at) != word_at(b + at)) return false;
  return short_word(a + at, n - at) == short_word(b + at, n - at);
}

// Takes the fixed text at `at` when the line holds it there.
template <size_t size>
inline bool take_text(const char*& at, const char* line_end, const char (&text)[size]) {
  constexpr size_t length = size - 1;
  if (static_cast<size_t>(line_end - at) < length || !same_bytes(at, text, length)) return false;
  at += length;
  return true;
}

// Takes a minus sign or none and one to nine digits, valued as the token of
// them would be. Eight bytes are looked at at once when the line holds them.
inline bool take_whole_number(const char*& at, const char* line_end, float& value) {
  const char* place = at;
  const bool negative = *place == '-';
  if (negative) ++place;
  uint32_t mantissa = 0;
  if (line_end - place >= 9) {
    const size_t count = leading_digits(place, mantissa);
    if (count == 0) return false;
    place += count;
    if (count == 8 && ascii_is_digit(*place)) {
      mantissa = mantissa * 10u + static_cast<uint32_t>(*place++ - '0');
      if (ascii_is_digit(*place)) return false;
    }
  } else {
    const char* const digits = place;
    while (ascii_is_digit(*place)) {
      if (place - digits == 9) return false;
      mantissa = mantissa * 10u + static_cast<uint32_t>(*place++ - '0');
    }
    if (place == digits) return false;
  }
  Token number;
  make_integer(number, negative, mantissa);
  value = number.real_value;
  at = place;
  return true;
}

// Takes a quoted part without backslashes, not empty, as the splitter takes
// it; its text (cut to the longest token length) is the name.
inline bool take_name(const char*& at, const uint8_t* classes, WireLine& wire) {
  const auto class_of = [classes](const char* place) {
    return classes[static_cast<unsigned char>(*place)];
  };
  if (class_of(at) != char_quote) return false;
  const char* const from = at + 1;
  const char* to = from;
  uint8_t kind;
  while ((kind = class_of(to)) < char_quote && kind != char_backslash) ++to;
  if (kind != char_quote || to == from) return false;
  const size_t length = static_cast<size_t>(to - from);
  wire.name = from;
  wire.name_length = static_cast<int32_t>(length > max_token_length ? max_token_length : length);
  at = to + 1;
  return true;
}

}  // namespace

bool wire_lines_recognisable(const std::array<uint8_t, 256>& classes) {
  const std::array<uint8_t, 256> made_for = plain_line_classes(default_char_classes());
  for (char c : std::string_view("(line (pt ) (width ) (netNameRef 0123456789-\"")) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (classes[byte] != made_for[byte]) return false;
  }
  return true;
}

const char* recognise_wire_line(const uint8_t* classes, const char* line_begin, const char* at,
                                const char* line_end, WireLine& wire, WireLineTokens& tokens) {
  const char* const open = at;
  if (!take_text(at, line_end, "(line (pt ") || !take_whole_number(at, line_end, wire.start_x) ||
      !take_text(at, line_end, " ") || !take_whole_number(at, line_end, wire.start_y) ||
      !take_text(at, line_end, ") (pt ") || !take_whole_number(at, line_end, wire.end_x) ||
      !take_text(at, line_end, " ") || !take_whole_number(at, line_end, wire.end_y) ||
      !take_text(at, line_end, ") (width ") || !take_whole_number(at, line_end, wire.width) ||
      !take_text(at, line_end, ") (netNameRef ") || !take_name(at, classes, wire))
    return nullptr;
  if (!take_text(at, line_end, ")")) return nullptr;
  while (classes[static_cast<unsigned char>(*at)] == char_blank) ++at;
  const char* const close = at;
  if (!take_text(at, line_end, ")")) return nullptr;
  tokens.open = open;
  tokens.close = close;
  wire.line = line_begin;
  wire.line_length = static_cast<size_t>(line_end - line_begin);
  wire.name_hash = folded_hash(wire_net_name(wire));
  return at;
}
