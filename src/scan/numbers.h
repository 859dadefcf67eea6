// Numbers with optional unit words, points, and dimensions held as text; every
// length comes out in the design's file units as a 32-bit float.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "scan/token_reader.h"

struct DesignState;
struct Point;

int16_t read_number(TokenReader& reader, const DesignState& design, float& out);
int16_t read_real(TokenReader& reader, float& out);
int16_t read_integer(TokenReader& reader, int32_t& out);
int16_t read_short(TokenReader& reader, int16_t& out);

// The unit words of lengths.
inline constexpr std::string_view unit_words[] = {"mil", "mm", "in"};

// The first letters of the unit words in either case: the token after a
// number is rarely a unit, and its first byte mostly settles that.
inline constexpr std::array<bool, 256> unit_word_starts = [] {
  std::array<bool, 256> starts{};
  for (std::string_view unit : unit_words) {
    const char first = unit[0];
    starts[static_cast<unsigned char>(first)] = true;
    starts[static_cast<unsigned char>(first >= 'a' && first <= 'z' ? first - 'a' + 'A' : first)] =
        true;
  }
  return starts;
}();

inline bool may_be_unit_word(std::string_view word) {
  return !word.empty() && unit_word_starts[static_cast<unsigned char>(word[0])];
}

// A number token of ten bytes or more, or one whose value is no finite
// float, whose whole part has more digits than 32 bits hold (the token
// reader's values of it have wrapped), or whose value is beyond the range of
// a float.
bool long_number_out_of_range(std::string_view text, float value);

// The same for any number token: short finite numbers, nearly all of them,
// are settled inline.
inline bool number_out_of_range(std::string_view text, float value) {
  if (text.size() < 10 && std::isfinite(value)) return false;
  return long_number_out_of_range(text, value);
}

// Whether read_number would take the token at `index` of the current line as
// it stands: a number in range, followed on the same line by a token that
// cannot be a unit word. Its value is then the token's real_value.
inline bool plain_number_at(const TokenReader& reader, int32_t index) {
  if (index + 1 >= reader.token_count) return false;
  const Token& number = reader.line_tokens[index];
  if (number.kind != token_integer && number.kind != token_real) return false;
  if (number_out_of_range(token_text(number), number.real_value)) return false;
  return !may_be_unit_word(token_text(reader.line_tokens[index + 1]));
}
// The decimal integer at the start of a text, as the C library's conversion
// reads it: leading white space and one sign allowed, no digits gives 0,
// values beyond 32 bits clamp to the range.
int32_t integer_prefix(std::string_view text);
// A new point of the design (x, then y, each with its own optional unit), or
// null when a number cannot be read.
Point* read_point(TokenReader& reader, DesignState& design);
// Converts a text such as "10mil" or "0.25mm"; nothing when text or
// destination is missing.
void parse_dimension(const DesignState& design, const std::string* text, float* out);
void parse_dimension(const DesignState& design, std::string_view text, float& out);
void convert_to_file_units(const DesignState& design, std::string_view unit_word, float& value);
// Stores value when the destination exists and holds exactly -1.
void set_if_unset(float value, float* destination);
// True for the unit words of lengths (mil, mm, in), in any letter case.
bool is_unit_word(std::string_view word);
// The file units in force: the fileUnits word read, or "mil" before any.
std::string_view effective_file_units(const DesignState& design);
