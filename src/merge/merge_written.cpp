// The design file's numbers for design values, as the writers form them,
// read back into doubles.
#include "merge/merge_written.h"

#include <charconv>
#include <cmath>
#include <iterator>

#include "base/text_out.h"
#include "writer/basic_profile.h"
#include "writer/frame.h"

NumberForm number_form(const DesignState& design, OutputProfile profile) {
  return NumberForm{profile, resolution_decimals(design)};
}

namespace {

// Powers of ten that a double holds exactly.
constexpr double exact_powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Below this the scaled value's rounding error stays far under a thousandth.
constexpr double scaled_limit = 1099511627776.0;  // 2^40
// How close to a half the scaled value may come before only the text decides.
constexpr double half_margin = 0.001;

// The basic form's number read back, when it follows from arithmetic: a
// whole value is written whole; otherwise the value is rounded to `decimals`
// places, and k / 10^decimals (one correctly rounded division) is the double
// nearest to the written decimal, as reading the text gives it. False when
// the value lies too near a half step for the product to tell the rounding.
bool basic_written_value(float value, int32_t decimals, double& written) {
  const double widened = static_cast<double>(value);
  if (!std::isfinite(widened)) return false;
  if (std::fabs(widened) < scaled_limit && std::trunc(widened) == widened) {
    written = widened == 0.0 ? 0.0 : widened;
    return true;
  }
  if (decimals < 0 || decimals >= static_cast<int32_t>(std::size(exact_powers_of_ten)))
    return false;
  const double power = exact_powers_of_ten[decimals];
  const double scaled = widened * power;
  if (!(std::fabs(scaled) < scaled_limit)) return false;
  const double whole = std::round(scaled);
  if (std::fabs(std::fabs(scaled - whole) - 0.5) < half_margin) return false;
  written = whole / power;
  if (written == 0.0) written = 0.0;
  return true;
}

}  // namespace

double written_value(const NumberForm& form, float value) {
  double fast = 0.0;
  if (form.profile == OutputProfile::basic && basic_written_value(value, form.decimals, fast))
    return fast;
  char digits[basic_number_capacity];
  const char* end = form.profile == OutputProfile::basic
                        ? format_basic_number(digits, digits + sizeof digits, value, form.decimals)
                        : format_g(digits, digits + sizeof digits, value);
  double read = static_cast<double>(value);
  std::from_chars(digits, end, read);
  return read;
}

DesignPoint design_point(const NumberForm& form, const Point& point) {
  const Vec written{written_value(form, point.x), written_value(form, point.y)};
  return DesignPoint{written, point.x, point.y};
}
