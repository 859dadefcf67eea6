// What the merge does not carry back, said as warnings: components that the
// router moved, and the pins it swapped.
#pragma once

#include <string>
#include <vector>

#include "design/design_state.h"
#include "base/report.h"
#include "merge/merge_names.h"
#include "merge/merge_numbers.h"
#include "merge/merge_written.h"
#include "session/session_records.h"

// True when the session's place of the component is the place the design
// file wrote: x and y within the tolerance, the same side, the same rotation
// modulo 360.
bool place_is_unchanged(const CompInst& instance, const SessionComponentPlace& place,
                        const SessionScale& scale, const NumberForm& form);
// The components of the session whose place differs, in session order; a
// reference that maps to nothing is passed over.
std::vector<const CompInst*> moved_components(const DesignState& design, const Session& session,
                                              const MergeNames& names, const SessionScale& scale);
// One warning per moved component, then one for the pin swaps when there
// are any.
void warn_of_moves(const std::vector<const CompInst*>& moved, int32_t pin_swaps, Report& report);
// One warning per component of the session whose place differs, then one
// for the pin swaps when there are any. Every reference maps (checked before).
void warn_of_placement(const DesignState& design, const Session& session, const MergeNames& names,
                       const SessionScale& scale, Report& report);
