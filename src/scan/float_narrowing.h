// Conversions between number widths that stay defined for every input: a
// double beyond the float range becomes an infinity, a value beyond an integer
// range is clamped, NaN becomes 0 where an integer is needed.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline float narrow_to_float(double value) {
  constexpr double largest = static_cast<double>(std::numeric_limits<float>::max());
  // Half a unit in the last place of the largest float: from there on,
  // rounding to nearest gives an infinity.
  constexpr double overflow_edge = largest + 0x1p103;
  if (value >= overflow_edge) return std::numeric_limits<float>::infinity();
  if (value <= -overflow_edge) return -std::numeric_limits<float>::infinity();
  if (value > largest) return std::numeric_limits<float>::max();
  if (value < -largest) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);  // NaN converts as NaN
}

// Truncates toward zero and clamps to the signed 32-bit range (NaN gives 0).
inline int32_t clamp_to_int32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}
