// Numbers with optional unit words, points and text dimensions, converted to
// the design's file units in double precision and stored as 32-bit floats.
#include "scan/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "design/design.h"
#include "scan/ascii_case.h"
#include "scan/float_narrowing.h"
#include "scan/read_failure.h"

namespace {

enum class UnitOp { multiply, divide };

struct UnitConversion {
  std::string_view from;
  std::string_view to;
  UnitOp op;
  double factor;
};

// Value given in `from`, wanted in the file units `to`.
constexpr UnitConversion unit_conversions[] = {
    {"mil", "mm", UnitOp::multiply, 0.0254}, {"mil", "in", UnitOp::divide, 1000.0},
    {"mm", "mil", UnitOp::divide, 0.0254},   {"mm", "in", UnitOp::divide, 25.4},
    {"in", "mil", UnitOp::multiply, 1000.0}, {"in", "mm", UnitOp::multiply, 25.4},
};

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The leading decimal number of a text as the C library's conversion reads it
// (blanks, sign, digits, fraction, exponent); 0 when there is none.
double leading_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = (text[i++] == '-');
  size_t start = i;
  size_t digits = 0;
  while (i < text.size() && ascii_is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && ascii_is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && ascii_is_digit(text[j])) {
      while (j < text.size() && ascii_is_digit(text[j])) ++j;
      i = j;
    }
  }
  std::string_view number = text.substr(start, i - start);
  double value = 0.0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the double range: the C library's conversion gives an infinity
    // for overflow and zero (or a denormal) for underflow. The program never
    // changes the C locale, so the decimal point is ".".
    value = std::strtod(std::string(number).c_str(), nullptr);
  }
  return negative ? -value : value;
}

}  // namespace

bool is_unit_word(std::string_view word) {
  for (std::string_view unit : unit_words)
    if (equals_ignore_case(word, unit)) return true;
  return false;
}

int32_t integer_prefix(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && is_c_space(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  // Accumulate in 64 bits and stop growing once past the 32-bit range.
  constexpr int64_t beyond_range = int64_t{1} << 32;
  int64_t magnitude = 0;
  for (; at < text.size() && ascii_is_digit(text[at]); ++at) {
    if (magnitude < beyond_range) magnitude = magnitude * 10 + (text[at] - '0');
  }
  const int64_t signed_value = negative ? -magnitude : magnitude;
  constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
  constexpr int64_t highest = std::numeric_limits<int32_t>::max();
  if (signed_value < lowest) return std::numeric_limits<int32_t>::min();
  if (signed_value > highest) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(signed_value);
}

std::string_view effective_file_units(const DesignState& design) {
  return design.file_units ? std::string_view(*design.file_units) : std::string_view("mil");
}

void convert_to_file_units(const DesignState& design, std::string_view unit_word, float& value) {
  std::string_view file_units = effective_file_units(design);
  for (const UnitConversion& row : unit_conversions) {
    if (!equals_ignore_case(unit_word, row.from) || !equals_ignore_case(file_units, row.to))
      continue;
    double given = static_cast<double>(value);
    value = narrow_to_float(row.op == UnitOp::multiply ? given * row.factor : given / row.factor);
    return;
  }
}

bool long_number_out_of_range(std::string_view text, float value) {
  if (!std::isfinite(value)) return true;
  if (text.size() < 10) return false;
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '+' || text[at] == '-')) ++at;
  while (at < text.size() && text[at] == '0') ++at;
  uint64_t whole = 0;
  for (; at < text.size() && ascii_is_digit(text[at]); ++at) {
    whole = whole * 10u + static_cast<uint64_t>(text[at] - '0');
    if (whole > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + 1u) return true;
  }
  const bool negative = text.find('-') < at;
  return whole > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1u : 0u);
}

namespace {

// The token just read is no number of the kind wanted, or one out of range.
// The failures are kept out of line, so that the readers' common path
// stays small.
[[gnu::noinline]] int16_t reject_number(TokenReader& reader, std::string_view text,
                                        ReasonKind kind) {
  record_failure(reader, kind, {innermost_keyword(reader), text});
  return 1;
}

[[gnu::noinline]] int16_t reject_out_of_range(TokenReader& reader, std::string_view text) {
  record_failure(reader, reason_number_out_of_range, {text, innermost_keyword(reader)});
  return 1;
}

// The unit word that may follow a number, read as a token of its own: a
// unit converts the number, any other token is left unread.
[[gnu::noinline]] int16_t read_unit_after_number(TokenReader& reader, const DesignState& design,
                                                 float& out) {
  std::string_view unit;
  if (next_token_view(reader, unit) != 0) return 1;
  if (!may_be_unit_word(unit) || !is_unit_word(unit)) {
    unread_token(reader);
    return 0;
  }
  if (!equals_ignore_case(unit, effective_file_units(design)))
    convert_to_file_units(design, unit, out);
  return 0;
}

}  // namespace

int16_t read_real(TokenReader& reader, float& out) {
  std::string_view text;
  if (next_token_view(reader, text) != 0) return 1;
  if (reader.kind != token_integer && reader.kind != token_real)
    return reject_number(reader, text, reason_expected_number);
  if (number_out_of_range(text, reader.real_value)) return reject_out_of_range(reader, text);
  out = reader.real_value;
  return 0;
}

int16_t read_integer(TokenReader& reader, int32_t& out) {
  std::string_view text;
  if (next_token_view(reader, text) != 0) return 1;
  if (reader.kind != token_integer) {
    const ReasonKind kind =
        reader.kind == token_real ? reason_expected_whole_number : reason_expected_number;
    return reject_number(reader, text, kind);
  }
  if (number_out_of_range(text, reader.real_value)) return reject_out_of_range(reader, text);
  out = reader.integer_value;
  return 0;
}

int16_t read_short(TokenReader& reader, int16_t& out) {
  int32_t value = 0;
  if (read_integer(reader, value) != 0) return 1;
  out = static_cast<int16_t>(value);  // keeps the low 16 bits
  return 0;
}

int16_t read_number(TokenReader& reader, const DesignState& design, float& out) {
  if (read_real(reader, out) != 0) return 1;
  // The token after the number is mostly no unit: when the line holds it, it
  // is looked at in place, leaving the reader as reading and unreading it
  // would.
  if (reader.token_index < reader.token_count) {
    const Token& next = reader.line_tokens[reader.token_index];
    if (!may_be_unit_word(token_text(next))) {
      reader.kind = next.kind;
      reader.integer_value = next.integer_value;
      reader.real_value = next.real_value;
      return 0;
    }
  }
  return read_unit_after_number(reader, design, out);
}

Point* read_point(TokenReader& reader, DesignState& design) {
  float x = 0.0f;
  float y = 0.0f;
  if (read_number(reader, design, x) != 0) return nullptr;
  if (read_number(reader, design, y) != 0) return nullptr;
  return new_point(design, x, y);
}

void parse_dimension(const DesignState& design, std::string_view text, float& out) {
  out = narrow_to_float(leading_number(text));
  // The first of these searches that finds its word decides the unit.
  for (std::string_view unit : {std::string_view("mm"), std::string_view("in"),
                                std::string_view("mil")}) {
    if (text.find(unit) != std::string_view::npos) {
      convert_to_file_units(design, unit, out);
      return;
    }
  }
}

void parse_dimension(const DesignState& design, const std::string* text, float* out) {
  if (text == nullptr || out == nullptr) return;
  parse_dimension(design, std::string_view(*text), *out);
}

void set_if_unset(float value, float* destination) {
  if (destination != nullptr && *destination == -1.0f) *destination = value;
}
