// The numbers a design file writes for the design's values, taken back as
// numbers: a design value agrees with a session value when either the value
// or the number written for it does.
#pragma once

#include <cstdint>

#include "design/design_state.h"
#include "base/options.h"
#include "merge/merge_geometry.h"

// How the design file writes numbers: the profile and, for the basic one,
// the decimals of the resolution of the file units (as the writers take them).
struct NumberForm {
  OutputProfile profile = OutputProfile::quorvane;
  int32_t decimals = 2;
};

NumberForm number_form(const DesignState& design, OutputProfile profile);
// The number the design file writes for the value, read back.
double written_value(const NumberForm& form, float value);
DesignPoint design_point(const NumberForm& form, const Point& point);
