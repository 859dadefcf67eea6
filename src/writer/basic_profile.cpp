// The "basic" output form: the quoting rule for names, the UTF-8 text of
// names and stored texts, and numbers with every step of the resolution; also
// the default quoting of names, which the basic form replaces.
#include "writer/basic_profile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/decimal_digits.h"
#include "scan/ascii_case.h"

namespace {

// The words that basic routers reserve, in ASCII order: a bare name equal to
// one of them (ignoring letter case) is read as the keyword in the via list.
constexpr std::array<std::string_view, 109> reserved_words = {
    "absolute", "active", "against_prefered_direction_trace_costs",
    "against_preferred_direction_trace_costs", "attach", "autoroute", "autoroute_settings",
    "back", "boundary", "circ", "circle", "circuit", "class", "class_class", "classes", "clear",
    "clearance", "clearance_class", "comp", "component", "constant", "control", "fanout", "fix",
    "flip_style", "fortyfive_degree", "fromto", "front", "horizontal", "host_cad",
    "host_version", "image", "keepout", "layer", "layer_rule", "length", "library",
    "lock_type", "logical_part", "logical_part_mapping", "net", "network", "network_out",
    "ninety_degree", "none", "normal", "off", "on", "order", "outline", "padstack", "parser",
    "part_library", "path", "pcb", "pin", "pins", "place", "place_control", "place_keepout",
    "placement", "plane", "plane_via_costs", "poly", "polygon", "polyline_path", "position",
    "postroute", "power", "prefered_direction", "preferred_direction",
    "preferred_direction_trace_costs", "pull_tight", "rect", "rectangle", "resolution",
    "rotate", "rotate_first", "routes", "rule", "rules", "session", "shape", "shove_fixed",
    "side", "signal", "snap_angle", "spare", "start_pass_no", "start_ripup_costs",
    "string_quote", "structure", "type", "use_layer", "use_net", "use_via", "vertical", "via",
    "via_at_smd", "via_costs", "via_keepout", "via_rule", "vias", "width", "window", "wire",
    "wire_keepout", "wiring", "write_resolution",
};

static_assert(std::is_sorted(reserved_words.begin(), reserved_words.end()),
              "the reserved words are searched by halving and must stay sorted");

// Characters that a basic router's scanner ends a bare name at, or cannot
// read in one: blanks, control characters, parentheses and apostrophes.
constexpr bool breaks_bare_name(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  return code < 32 || code == 127 || c == ' ' || c == '(' || c == ')' || c == '\'';
}

// What a name's characters ask for, as bits of one byte per character, so
// that a name is looked at in one pass.
constexpr uint8_t breaks_bare = 1;
constexpr uint8_t high_byte = 2;
constexpr uint8_t dash = 4;

constexpr std::array<uint8_t, 256> character_classes = [] {
  std::array<uint8_t, 256> classes{};
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    if (breaks_bare_name(c)) classes[code] |= breaks_bare;
    if (code >= 0x80) classes[code] |= high_byte;
    if (c == '-') classes[code] |= dash;
  }
  return classes;
}();

uint8_t classes_of(std::string_view text) {
  uint8_t classes = 0;
  for (char c : text) classes |= character_classes[static_cast<unsigned char>(c)];
  return classes;
}

// The via list's scanner reads a leading digit, sign or point as a number.
bool starts_like_number(char c) { return ascii_is_digit(c) || c == '+' || c == '-' || c == '.'; }

bool needs_quotes_anywhere(std::string_view name, uint8_t classes) {
  return name.empty() || name.front() == '"' || (classes & breaks_bare) != 0;
}

// The quotes a name that needs none anywhere still needs where `rule` holds;
// `classes` are those of the name's characters.
bool rule_needs_quotes(std::string_view name, uint8_t classes, NameRule rule) {
  switch (rule) {
    case NameRule::general:
      return false;
    case NameRule::via_list:
      return starts_like_number(name.front()) || is_reserved_word(name);
    case NameRule::pin_component:
      return (classes & dash) != 0;
  }
  return false;
}

bool has_high_byte(std::string_view text) { return (classes_of(text) & high_byte) != 0; }

void append_utf8_char(std::string& out, char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  if (code < 0x80) {
    out.push_back(c);
    return;
  }
  out.push_back(static_cast<char>(0xC0 | (code >> 6)));
  out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
}

// Drops the zeros after the decimal point and a point left last; a text
// that comes to "-0" is a negative zero and becomes "0".
char* trim_fraction(char* first, char* end) {
  if (std::find(first, end, '.') != end) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  if (end - first == 2 && first[0] == '-' && first[1] == '0') {
    first[0] = '0';
    --end;
  }
  return end;
}

// The short path forms the digits from the float's own bits with 64-bit
// integers: the mantissa (below 2^24) times 10^decimals stays below 2^61 up
// to this many decimals, and whole values with up to this binary exponent
// stay below 2^63.
constexpr int short_path_decimals = 11;
// Whole values below this have an exact int64 and are written as one.
constexpr double whole_limit = 1e15;
constexpr int short_path_whole_exponent = 39;

// The value rounded to `decimals` decimals as a count of 10^-decimals steps:
// the exact binary value scaled, then rounded to the nearest step, a tie to
// the even step, as "%.*f" rounds. `mantissa` times 2^-shift is the value's
// magnitude, shift above 0.
uint64_t rounded_steps(uint64_t mantissa, int shift, int decimals) {
  const uint64_t scaled = mantissa * powers_of_ten[static_cast<size_t>(decimals)];
  // The scaled value lies below 2^61, so below half a step from here on.
  if (shift > 61) return 0;
  uint64_t steps = scaled >> shift;
  const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (steps & 1) != 0)) ++steps;
  return steps;
}

// Writes a count of 10^-decimals steps as a decimal number without zeros
// after the point and without a point left last; no sign when it is zero.
char* write_steps(char* first, char* last, bool negative, uint64_t steps, int decimals) {
  while (decimals > 0 && steps % 10 == 0) {
    steps /= 10;
    --decimals;
  }
  if (steps == 0) {
    *first = '0';
    return first + 1;
  }
  if (negative) *first++ = '-';
  const uint64_t unit = powers_of_ten[static_cast<size_t>(decimals)];
  char* end = std::to_chars(first, last, steps / unit).ptr;
  if (decimals == 0) return end;
  *end++ = '.';
  uint64_t fraction = steps % unit;
  for (int place = decimals; place > 0; --place) {
    end[place - 1] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return end + decimals;
}

// The basic form of a finite float from its bits, where the integers hold
// it; null when they do not and the general path must form it.
char* format_short_basic_number(char* first, char* last, float value, int decimals) {
  if (decimals > short_path_decimals) return nullptr;
  const auto bits = std::bit_cast<uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int stored_exponent = static_cast<int>((bits >> 23) & 0xFF);
  uint64_t mantissa = bits & 0x7FFFFFu;
  int exponent = -149;  // of a subnormal float's mantissa
  if (stored_exponent != 0) {
    mantissa |= uint64_t{1} << 23;
    exponent = stored_exponent - 150;
  }
  if (exponent >= 0) {
    if (exponent > short_path_whole_exponent) return nullptr;
    return write_steps(first, last, negative, mantissa << exponent, 0);
  }
  return write_steps(first, last, negative, rounded_steps(mantissa, -exponent, decimals),
                     decimals);
}

// A whole value below whole_limit; a zero of either sign is "0".
char* write_whole(char* first, long long whole) {
  if (whole < 0) *first++ = '-';
  return put_decimal_digits(first, static_cast<uint64_t>(whole < 0 ? -whole : whole));
}

// The rest of the basic number form, kept out of line so that the whole
// values, nearly all of a design's numbers, take a short call.
[[gnu::noinline]] char* format_fractional_basic_number(char* first, char* last, float value,
                                                       int decimals);

}  // namespace

bool is_reserved_word(std::string_view word) {
  const std::string lowered = ascii_lowered(word);
  return std::binary_search(reserved_words.begin(), reserved_words.end(),
                            std::string_view(lowered));
}

bool needs_double_quotes(std::string_view name, NameRule rule) {
  const uint8_t classes = classes_of(name);
  return needs_quotes_anywhere(name, classes) || rule_needs_quotes(name, classes, rule);
}

void append_utf8(std::string& out, std::string_view text) {
  for (char c : text) append_utf8_char(out, c);
}

void append_basic_form(std::string& out, std::string_view name, NameRule rule) {
  const uint8_t classes = classes_of(name);
  if (!needs_quotes_anywhere(name, classes) && !rule_needs_quotes(name, classes, rule)) {
    if ((classes & high_byte) == 0) {
      out.append(name);
    } else {
      append_utf8(out, name);
    }
    return;
  }
  // A double quote would end the quoted name early; it is the one character
  // that changes.
  out.push_back('"');
  for (char c : name) append_utf8_char(out, c == '"' ? '\'' : c);
  out.push_back('"');
}

std::string basic_form(std::string_view name, NameRule rule) {
  std::string out;
  append_basic_form(out, name, rule);
  return out;
}

std::string_view basic_form_in(std::string& room, std::string_view name, NameRule rule) {
  const uint8_t classes = classes_of(name);
  if ((classes & high_byte) == 0 && !needs_quotes_anywhere(name, classes) &&
      !rule_needs_quotes(name, classes, rule))
    return name;
  room.clear();
  append_basic_form(room, name, rule);
  return room;
}

namespace {

std::string_view basic_output_name(DesignStream& stream, std::string_view name, NameRule rule) {
  return basic_form_in(stream.quoted, name, rule);
}

}  // namespace

std::string_view output_name(DesignStream& stream, std::string& name, NameRule rule) {
  if (!is_basic(stream)) return quote_name(stream, name);
  return basic_output_name(stream, name, rule);
}

void put_stored_text(DesignStream& stream, std::string_view text) {
  if (!is_basic(stream) || !has_high_byte(text)) {
    stream.out.put(text);
    return;
  }
  std::string encoded;
  append_utf8(encoded, text);
  stream.out.put(encoded);
}

char* format_basic_number(char* first, char* last, float value, int decimals) {
  const double widened = static_cast<double>(value);
  // Whole values of up to six digits, nearly all of a design's numbers, in
  // 32-bit integers; a zero of either sign is "0". Not a number fails the
  // comparison.
  if (std::fabs(widened) < 1e6) {
    const auto whole = static_cast<int32_t>(widened);
    if (static_cast<double>(whole) == widened) {
      if (whole < 0) *first++ = '-';
      return put_decimal_digits(first, static_cast<uint32_t>(whole < 0 ? -whole : whole));
    }
  }
  if (!std::isfinite(widened)) return format_g(first, last, value);
  if (std::fabs(widened) < whole_limit) {
    const auto whole = static_cast<long long>(widened);
    if (static_cast<double>(whole) == widened) return write_whole(first, whole);
  }
  return format_fractional_basic_number(first, last, value, decimals);
}

namespace {

char* format_fractional_basic_number(char* first, char* last, float value, int decimals) {
  const double widened = static_cast<double>(value);
  const int precision = std::clamp(decimals, 0, max_basic_decimals);
  if (char* end = format_short_basic_number(first, last, value, precision)) return end;
  const auto result =
      std::to_chars(first, last, widened, std::chars_format::fixed, precision);
  if (result.ec != std::errc()) return first;
  return trim_fraction(first, result.ptr);
}

}  // namespace

void append_basic_number(std::string& out, float value, int decimals) {
  char text[basic_number_capacity];
  char* end = format_basic_number(text, text + sizeof text, value, decimals);
  out.append(text, static_cast<size_t>(end - text));
}

std::string_view number_text(NumberText& text, const DesignStream& stream, float value) {
  char* end = is_basic(stream)
                  ? format_basic_number(text.digits, text.digits + sizeof text.digits, value,
                                        stream.decimals)
                  : format_g(text.digits, text.digits + sizeof text.digits, value);
  return {text.digits, static_cast<size_t>(end - text.digits)};
}

void put_number(DesignStream& stream, float value) {
  if (!is_basic(stream)) {
    stream.out.put_g(value);
    return;
  }
  const int decimals = stream.decimals;
  stream.out.put_formed(basic_number_capacity, [value, decimals](char* first, char* last) {
    return format_basic_number(first, last, value, decimals);
  });
}

namespace {

constexpr char blank_code = '\x1f';
constexpr char apostrophe_code = '\x1e';

}  // namespace

std::string_view quote_name(DesignStream& stream, std::string& name) {
  // The basic form leaves the stored name alone and writes it in double
  // quotes where a basic router needs them.
  if (is_basic(stream)) return output_name(stream, name, NameRule::general);
  bool has_parenthesis = false;
  for (char& c : name) {
    // Letters and digits lie above all four characters looked for.
    if (static_cast<unsigned char>(c) > ')') continue;
    if (c == ' ') c = blank_code;
    else if (c == '\'') c = apostrophe_code;
    else if (c == '(' || c == ')') has_parenthesis = true;
  }
  if (!has_parenthesis) return name;
  stream.quoted.clear();
  stream.quoted.push_back('\'');
  stream.quoted.append(name);
  stream.quoted.push_back('\'');
  return stream.quoted;
}

namespace {

char stored_form(char c) {
  if (c == ' ') return blank_code;
  if (c == '\'') return apostrophe_code;
  return c;
}

}  // namespace

void store_name_form(std::string& name) {
  for (char& c : name)
    if (c == ' ' || c == '\'') c = stored_form(c);
}

std::string_view name_form(DesignStream& stream, std::string_view name) {
  if (is_basic(stream)) return basic_output_name(stream, name, NameRule::general);
  bool changes = false;
  bool has_parenthesis = false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) > ')') continue;
    if (c == ' ' || c == '\'') changes = true;
    else if (c == '(' || c == ')') has_parenthesis = true;
  }
  if (!changes && !has_parenthesis) return name;
  stream.quoted.clear();
  if (has_parenthesis) stream.quoted.push_back('\'');
  for (char c : name) stream.quoted.push_back(stored_form(c));
  if (has_parenthesis) stream.quoted.push_back('\'');
  return stream.quoted;
}
