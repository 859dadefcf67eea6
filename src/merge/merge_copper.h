// The routed copper of a merge: which of the design's wires and vias the
// session still holds, which go, and the entries for the session's copper
// that no kept item of the design stands for.
#pragma once

#include <string>

#include "design/design_state.h"
#include "base/report.h"
#include "merge/merge_names.h"
#include "merge/merge_numbers.h"
#include "merge/merge_plan.h"
#include "session/session_records.h"

// Fills the removed items, the added entries and the counts of the plan.
// Every name of the session maps (checked before). Warns of each wire whose
// figure cannot be carried back. Parts of the work run on a second thread
// unless `one_thread`; the plan is the same either way.
void plan_copper(DesignState& design, const Session& session, const MergeNames& names,
                 const SessionScale& scale, const std::string& session_file_name,
                 bool one_thread, MergePlan& plan, Report& report);
