// Numbers with optional unit words, points, and dimensions held as text; every
// length comes out in the design's file units as a 32-bit float.
#pragma once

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
