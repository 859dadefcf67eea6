// The design file's numbers for design values, as the writers form them,
// read back into doubles.
#include "merge/merge_written.h"

#include <charconv>

#include "base/text_out.h"
#include "writer/basic_profile.h"
#include "writer/frame.h"

NumberForm number_form(const DesignState& design, OutputProfile profile) {
  return NumberForm{profile, resolution_decimals(design)};
}

double written_value(const NumberForm& form, float value) {
  char digits[basic_number_capacity];
  const char* end = form.profile == OutputProfile::basic
                        ? format_basic_number(digits, digits + sizeof digits, value, form.decimals)
                        : format_g(digits, digits + sizeof digits, value);
  double read = static_cast<double>(value);
  std::from_chars(digits, end, read);
  return read;
}

DesignPoint design_point(const NumberForm& form, const Point& point) {
  const Vec value{static_cast<double>(point.x), static_cast<double>(point.y)};
  const Vec written{written_value(form, point.x), written_value(form, point.y)};
  return DesignPoint{written, value};
}
