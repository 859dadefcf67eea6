// Numbers of a session file in the design's file units: the scale of a
// resolution (steps of 1/N of a unit), the value of a count of steps, and the
// text the merged file writes for it. When the unit is the file unit and N a
// power of ten, the text is exact: the whole step count divided by N.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct SessionResolution;

struct SessionScale {
  double file_units_per_step = 1.0;
  // Exact texts: the step count rounded to a whole number, with the decimal
  // point this many digits from the right.
  bool exact = true;
  int32_t decimals = 0;
  double steps_per_unit = 1.0;
  // One step in file units, or 0.00005 file units when a step is smaller.
  double tolerance = 0.00005;
};

// The scale of `resolution` for a design in `file_units` (in, mil or mm). A
// resolution that was not given counts whole file units. 1 when the unit
// word is not a length unit or the step count is not a positive number.
int16_t make_session_scale(const SessionResolution& resolution, std::string_view file_units,
                           SessionScale& scale);
// A count of steps in file units.
double session_value(const SessionScale& scale, double steps);
// The text of a count of steps in file units: exact where the scale is,
// otherwise the value rounded to six decimal places; plain decimal, no
// trailing zeros, no exponent, never "-0".
std::string session_number_text(const SessionScale& scale, double steps);
// A value rounded to `decimals` places in plain decimal, trailing zeros and a
// last point dropped, "-0" written "0". A value that is not finite gives
// "0"; it cannot stand in a design file.
std::string plain_decimal(double value, int32_t decimals);
