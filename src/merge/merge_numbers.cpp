// Session numbers in file units: the unit table, the scale of a resolution,
// and the exact and rounded texts of step counts.
#include "merge/merge_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "scan/ascii_case.h"
#include "session/session_records.h"

namespace {

struct LengthUnit {
  std::string_view word;
  double nanometres;
};

// Every length unit a resolution may name, by its size; the file units are
// among them.
constexpr LengthUnit length_units[] = {
    {"inch", 25400000.0}, {"in", 25400000.0}, {"mil", 25400.0},
    {"mm", 1000000.0},    {"um", 1000.0},     {"cm", 10000000.0},
};

const LengthUnit* length_unit_named(std::string_view word) {
  for (const LengthUnit& unit : length_units)
    if (equals_ignore_case(word, unit.word)) return &unit;
  return nullptr;
}

// The k of N = 10^k, or -1 when N is no such power.
int32_t power_of_ten(double steps_per_unit) {
  double power = 1.0;
  for (int32_t k = 0; k <= 18; ++k, power *= 10.0)
    if (steps_per_unit == power) return k;
  return -1;
}

// Drops zeros after the decimal point and a point left last; "-0" becomes "0".
void trim_decimal(std::string& text) {
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
}

// The whole number `whole` divided by 10^decimals, written exactly.
std::string exact_quotient(double whole, int32_t decimals) {
  char digits[400];
  auto end =
      std::to_chars(digits, digits + sizeof digits, std::fabs(whole), std::chars_format::fixed, 0)
          .ptr;
  std::string magnitude(digits, end);
  if (static_cast<int32_t>(magnitude.size()) <= decimals)
    magnitude.insert(0, static_cast<size_t>(decimals + 1) - magnitude.size(), '0');
  if (decimals > 0) magnitude.insert(magnitude.size() - static_cast<size_t>(decimals), 1, '.');
  std::string text = whole < 0.0 ? "-" + magnitude : magnitude;
  trim_decimal(text);
  return text;
}

}  // namespace

int16_t make_session_scale(const SessionResolution& resolution, std::string_view file_units,
                           SessionScale& scale) {
  const LengthUnit* file_unit = length_unit_named(file_units);
  if (file_unit == nullptr) return 1;
  const LengthUnit* unit = resolution.given ? length_unit_named(resolution.unit) : file_unit;
  const double steps = resolution.given ? resolution.steps_per_unit : 1.0;
  if (unit == nullptr || !std::isfinite(steps) || steps <= 0.0) return 1;
  scale.steps_per_unit = steps;
  scale.file_units_per_step = unit->nanometres / (steps * file_unit->nanometres);
  scale.decimals = power_of_ten(steps);
  scale.exact = unit->nanometres == file_unit->nanometres && scale.decimals >= 0;
  scale.tolerance = std::max(scale.file_units_per_step, 0.00005);
  return 0;
}

double session_value(const SessionScale& scale, double steps) {
  if (scale.exact) return std::round(steps) / scale.steps_per_unit;
  return steps * scale.file_units_per_step;
}

std::string session_number_text(const SessionScale& scale, double steps) {
  if (!std::isfinite(steps)) return "0";
  if (scale.exact) return exact_quotient(std::round(steps), scale.decimals);
  return plain_decimal(steps * scale.file_units_per_step, 6);
}

std::string plain_decimal(double value, int32_t decimals) {
  if (!std::isfinite(value)) return "0";
  char digits[400];
  auto end =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals).ptr;
  std::string text(digits, end);
  trim_decimal(text);
  return text;
}
