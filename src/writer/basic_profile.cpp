// The "basic" output form: the quoting rule for names, the UTF-8 text of
// names and stored texts, numbers without exponents, and the test for pad and
// via styles without copper.
#include "writer/basic_profile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>

#include "scan/ascii_case.h"
#include "writer/shapes.h"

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

constexpr std::array<uint8_t, 256> character_classes = [] {
  std::array<uint8_t, 256> classes{};
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    if (breaks_bare_name(c)) classes[code] |= breaks_bare;
    if (code >= 0x80) classes[code] |= high_byte;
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

// The quotes a name that needs none anywhere still needs where `rule` holds.
bool rule_needs_quotes(std::string_view name, NameRule rule) {
  switch (rule) {
    case NameRule::general:
      return false;
    case NameRule::via_list:
      return starts_like_number(name.front()) || is_reserved_word(name);
    case NameRule::pin_component:
      return name.find('-') != std::string_view::npos;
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

// "%g": six significant digits of the float widened to double.
std::string_view general_digits(char* buffer, size_t size, float value) {
  return {buffer, static_cast<size_t>(format_g(buffer, buffer + size, value) - buffer)};
}

// Drops the zeros after the decimal point and a point left last.
void trim_fraction(std::string_view& digits) {
  if (digits.find('.') == std::string_view::npos) return;
  while (!digits.empty() && digits.back() == '0') digits.remove_suffix(1);
  if (!digits.empty() && digits.back() == '.') digits.remove_suffix(1);
}

// The "%g" text when it has no exponent; otherwise the value in "%.*f" with
// as many decimals as keep its six significant digits, without trailing
// zeros.
std::string_view positional_g(NumberText& text, float value) {
  const std::string_view digits = general_digits(text.general, sizeof text.general, value);
  // A short text: looked at character by character rather than by a
  // library search, which costs more to start than to run here.
  size_t e = 0;
  while (e < digits.size() && digits[e] != 'e') ++e;
  if (e == digits.size()) return digits;
  // The exponent "%g" shows: a sign and at least two digits.
  int exponent = 0;
  const char* first = digits.data() + e + 1;
  if (*first == '+') ++first;
  std::from_chars(first, digits.data() + digits.size(), exponent);
  const int decimals = std::max(0, 5 - exponent);
  auto result = std::to_chars(text.fixed, text.fixed + sizeof text.fixed,
                              static_cast<double>(value), std::chars_format::fixed, decimals);
  std::string_view positional(text.fixed, static_cast<size_t>(result.ptr - text.fixed));
  trim_fraction(positional);
  return positional;
}

}  // namespace

bool is_reserved_word(std::string_view word) {
  const std::string lowered = ascii_lowered(word);
  return std::binary_search(reserved_words.begin(), reserved_words.end(),
                            std::string_view(lowered));
}

bool needs_double_quotes(std::string_view name, NameRule rule) {
  return needs_quotes_anywhere(name, classes_of(name)) || rule_needs_quotes(name, rule);
}

void append_utf8(std::string& out, std::string_view text) {
  for (char c : text) append_utf8_char(out, c);
}

void append_basic_form(std::string& out, std::string_view name, NameRule rule) {
  const uint8_t classes = classes_of(name);
  if (!needs_quotes_anywhere(name, classes) && !rule_needs_quotes(name, rule)) {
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

std::string_view output_name(DesignStream& stream, std::string& name, NameRule rule) {
  if (!is_basic(stream)) return quote_name(stream, name);
  const uint8_t classes = classes_of(name);
  if ((classes & high_byte) == 0 && !needs_quotes_anywhere(name, classes) &&
      !rule_needs_quotes(name, rule))
    return name;
  stream.quoted.clear();
  append_basic_form(stream.quoted, name, rule);
  return stream.quoted;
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

void append_positional_g(std::string& out, float value) {
  NumberText text;
  out.append(positional_g(text, value));
}

void append_number(std::string& out, OutputProfile profile, float value) {
  if (profile == OutputProfile::basic) {
    append_positional_g(out, value);
  } else {
    append_g(out, value);
  }
}

std::string_view number_text(NumberText& text, OutputProfile profile, float value) {
  if (profile == OutputProfile::basic) return positional_g(text, value);
  return general_digits(text.general, sizeof text.general, value);
}

void put_number(DesignStream& stream, float value) {
  if (!is_basic(stream)) {
    stream.out.put_g(value);
    return;
  }
  NumberText text;
  stream.out.put(positional_g(text, value));
}

bool style_has_copper(DesignState& design, const PadStyle& style) {
  for (const Layer* layer = design.layers; layer != nullptr; layer = layer->next) {
    if (!is_copper_layer(*layer)) continue;
    const Shape* signal_fallback = nullptr;
    const Shape* plane_fallback = nullptr;
    const Shape* shape = nullptr;
    for (const Shape* candidate = style.shapes; candidate != nullptr; candidate = candidate->next) {
      if (candidate->layer == layer->layer_number) {
        shape = candidate;
        break;
      }
      if (candidate->layer == all_signal_layers) signal_fallback = candidate;
      if (candidate->layer == all_plane_layers) plane_fallback = candidate;
    }
    if (shape == nullptr) {
      // The fallback goes by the type of the layer the number names, as
      // shape_for_layer takes it.
      const Layer* numbered = find_layer_by_number(design, layer->layer_number);
      if (numbered == nullptr) continue;
      if (numbered->layer_type == type_signal) shape = signal_fallback;
      if (numbered->layer_type == type_plane) shape = plane_fallback;
    }
    if (shape != nullptr && shape_has_figure(shape->kind)) return true;
  }
  return false;
}
