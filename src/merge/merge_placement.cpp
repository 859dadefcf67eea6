// Warnings of the placement and pin swaps that a merge leaves behind.
#include "merge/merge_placement.h"

#include <cmath>

#include "merge/merge_geometry.h"
#include "merge/merge_written.h"
#include "scan/ascii_case.h"
#include "writer/placement.h"

namespace {

// Rotations closer than this (in degrees, modulo 360) are the same.
constexpr double rotation_tolerance = 0.001;

// fmod keeps the sign of its first operand, so the difference lies between -360 and 360 and one
// turn either way brings it within 180 of zero. A session rotation of 359.9995 against a written 0
// gives 359.9995, then -0.0005, which agrees.
bool same_rotation(double session, int16_t written) {
  if (!std::isfinite(session)) return false;
  double difference = std::fmod(session - static_cast<double>(written), 360.0);
  if (difference > 180.0) difference -= 360.0;
  if (difference < -180.0) difference += 360.0;
  return std::fabs(difference) <= rotation_tolerance;
}

// Any nonzero flipped counts as back. A side that is neither word matches no component, which then
// counts as moved.
bool same_side(const CompInst& instance, std::string_view side) {
  return equals_ignore_case(side, instance.flipped != 0 ? "back" : "front");
}

}  // namespace

bool place_is_unchanged(const CompInst& instance, const SessionComponentPlace& place,
                        const SessionScale& scale, const NumberForm& form) {
  // A component without a place has none written for the router to keep.
  if (instance.placed == 0) return false;
  const DesignPoint at = design_point(form, instance.location);
  // Step counts become file units here, the unit in which the tolerance is held.
  const Vec session{session_value(scale, place.x), session_value(scale, place.y)};
  return points_agree(at, session, scale.tolerance) && same_side(instance, place.side) &&
         same_rotation(place.rotation, place_rotation(instance));
}

// The pointers refer to the design's own records, so the design must outlive the list. A component
// placed differently twice in the session is listed twice.
std::vector<const CompInst*> moved_components(const DesignState& design, const Session& session,
                                              const MergeNames& names, const SessionScale& scale) {
  const NumberForm form = number_form(design, names.profile);
  std::vector<const CompInst*> moved;
  for (const SessionComponentPlace& place : session.components) {
    auto found = names.components.find(place.reference);
    // plan_merge's guess runs this beside the check for unmapped names, so a foreign reference can
    // still turn up here.
    if (found == names.components.end()) continue;
    const CompInst& instance = *found->second;
    if (!place_is_unchanged(instance, place, scale, form)) moved.push_back(&instance);
  }
  return moved;
}

void warn_of_moves(const std::vector<const CompInst*>& moved, int32_t pin_swaps, Report& report) {
  for (const CompInst* instance : moved)
    report_text(report, "# WARNING: component " + instance->name +
                            " was moved by the router; its new place is not carried back.\n");
  if (pin_swaps > 0)
    report_text(report, "# WARNING: the router swapped " + std::to_string(pin_swaps) +
                            " pins; pin swaps are not carried back.\n");
}

// plan_merge comes here when the moves were guessed under the basic names but the quorvane names
// were chosen.
void warn_of_placement(const DesignState& design, const Session& session, const MergeNames& names,
                       const SessionScale& scale, Report& report) {
  warn_of_moves(moved_components(design, session, names, scale), session.pin_swaps, report);
}
