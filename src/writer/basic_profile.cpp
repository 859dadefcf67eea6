// The "basic" output form: the quoting rule for names, the UTF-8 text of
// names and stored texts, numbers with every step of the resolution, and the
// test for pad and via styles without copper.
#include "writer/basic_profile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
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
bool breaks_bare_name(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  return code < 32 || code == 127 || c == ' ' || c == '(' || c == ')' || c == '\'';
}

// The via list's scanner reads a leading digit, sign or point as a number.
bool starts_like_number(char c) { return ascii_is_digit(c) || c == '+' || c == '-' || c == '.'; }

bool needs_quotes_anywhere(std::string_view name) {
  if (name.empty() || name.front() == '"') return true;
  return std::any_of(name.begin(), name.end(), breaks_bare_name);
}

bool has_high_byte(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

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

// Whole values below this have an exact int64 and take the short path.
constexpr double whole_limit = 1e15;

}  // namespace

bool is_reserved_word(std::string_view word) {
  const std::string lowered = ascii_lowered(word);
  return std::binary_search(reserved_words.begin(), reserved_words.end(),
                            std::string_view(lowered));
}

bool needs_double_quotes(std::string_view name, NameRule rule) {
  if (needs_quotes_anywhere(name)) return true;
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

void append_utf8(std::string& out, std::string_view text) {
  for (char c : text) append_utf8_char(out, c);
}

void append_basic_form(std::string& out, std::string_view name, NameRule rule) {
  if (!needs_double_quotes(name, rule)) {
    append_utf8(out, name);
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
  if (!has_high_byte(name) && !needs_double_quotes(name, rule)) return name;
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

char* format_basic_number(char* first, char* last, float value, int decimals) {
  const double widened = static_cast<double>(value);
  if (!std::isfinite(widened)) return format_g(first, last, value);
  if (std::fabs(widened) < whole_limit) {
    const auto whole = static_cast<long long>(widened);
    // Also catches a negative zero, which the integer writes as "0".
    if (static_cast<double>(whole) == widened) return std::to_chars(first, last, whole).ptr;
  }
  const int precision = std::clamp(decimals, 0, max_basic_decimals);
  const auto result =
      std::to_chars(first, last, widened, std::chars_format::fixed, precision);
  if (result.ec != std::errc()) return first;
  return trim_fraction(first, result.ptr);
}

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
  NumberText text;
  stream.out.put(number_text(text, stream, value));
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
