// Escaping for XML, and the layout numbers and attributes of the picture.
#include "picture/svg_text.h"

#include <charconv>
#include <cmath>

#include "scan/float_narrowing.h"

namespace {

// Characters that XML texts and attribute values must not hold as they are.
struct Entity {
  char character;
  std::string_view text;
};

constexpr Entity entities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"},
};

void append_hex_reference(std::string& out, unsigned code) {
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, code, 16);
  out.append("&#x");
  out.append(digits, static_cast<size_t>(result.ptr - digits));
  out.push_back(';');
}

// The character a two-byte UTF-8 sequence at `at` stands for, or 0 when
// there is none there.
unsigned two_byte_character(std::string_view text, size_t at) {
  if (at + 1 >= text.size()) return 0;
  const unsigned lead = static_cast<unsigned char>(text[at]);
  const unsigned follow = static_cast<unsigned char>(text[at + 1]);
  if (lead < 0xc2 || lead > 0xdf || (follow & 0xc0) != 0x80) return 0;
  return ((lead & 0x1f) << 6) | (follow & 0x3f);
}

}  // namespace

// `utf8`: the text is UTF-8 (names of the basic output form), whose two-byte
// characters are written as one reference each; otherwise every byte is a
// character of its own.
void append_escaped(std::string& out, std::string_view text, bool utf8) {
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const unsigned byte = static_cast<unsigned char>(c);
    if (utf8 && byte >= 0x80) {
      if (const unsigned character = two_byte_character(text, at)) {
        append_hex_reference(out, character);
        ++at;
        continue;
      }
    }
    const Entity* entity = nullptr;
    for (const Entity& row : entities)
      if (row.character == c) entity = &row;
    if (entity != nullptr) {
      out.append(entity->text);
    } else if (byte == 0x1f) {
      append_hex_reference(out, 0x2423);  // the blank of a quoted name: a visible blank
    } else if (byte < 0x20) {
      append_hex_reference(out, 0x2400 + byte);  // control pictures
    } else if (byte == 0x7f) {
      append_hex_reference(out, 0x2421);
    } else if (byte >= 0x80) {
      append_hex_reference(out, byte);
    } else {
      out.push_back(c);
    }
  }
}

// Characters a text shows: a character reference shows one.
size_t shown_length(std::string_view escaped) {
  size_t length = 0;
  bool in_reference = false;
  for (char c : escaped) {
    if (in_reference) {
      in_reference = c != ';';
      continue;
    }
    if (c == '&') in_reference = true;
    ++length;
  }
  return length;
}

// A number of the picture's own layout: the shortest text that reads back as
// the same float, so that the frame keeps its precision far from the origin.
void put_layout_number(TextOut& out, double value) {
  float narrowed = narrow_to_float(value);
  if (!std::isfinite(narrowed)) narrowed = 0.0f;
  char digits[32];
  auto result = std::to_chars(digits, digits + sizeof digits, narrowed);
  out.put(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

void put_text_attribute(TextOut& out, std::string_view name, std::string_view value) {
  out.put_char(' ');
  out.put(name);
  out.put("=\"");
  out.put(value);
  out.put_char('"');
}

void put_index_id(TextOut& out, char kind, size_t index) {
  out.put_char(kind);
  out.put_int(static_cast<long long>(index));
}
