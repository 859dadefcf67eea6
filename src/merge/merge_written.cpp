// The design file's numbers for design values, as the writers form them,
// read back into doubles.
#include "merge/merge_written.h"

#include <charconv>
#include <string_view>

#include "scan/ascii_case.h"
#include "scan/numbers.h"
#include "writer/basic_profile.h"

namespace {

struct UnitDecimals {
  std::string_view units;
  int32_t decimals;
};

// Steps of the resolution line the design file writes for its file units.
constexpr UnitDecimals unit_decimals[] = {{"mil", 2}, {"mm", 3}, {"in", 5}};

}  // namespace

NumberForm number_form(const DesignState& design, OutputProfile profile) {
  NumberForm form;
  form.profile = profile;
  for (const UnitDecimals& row : unit_decimals)
    if (equals_ignore_case(effective_file_units(design), row.units)) form.decimals = row.decimals;
  return form;
}

double written_value(const NumberForm& form, float value) {
  NumberText text;
  const std::string_view written = number_text(text, form.profile, value);
  double read = static_cast<double>(value);
  std::from_chars(written.data(), written.data() + written.size(), read);
  return read;
}

DesignPoint design_point(const NumberForm& form, const Point& point) {
  const Vec value{static_cast<double>(point.x), static_cast<double>(point.y)};
  const Vec written{written_value(form, point.x), written_value(form, point.y)};
  return DesignPoint{written, value};
}
