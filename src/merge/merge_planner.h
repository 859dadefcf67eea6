// Deciding how a router's session carries its routes back into the design:
// the profile whose names the session uses, which of the design's routed
// items go and which stay, the entries that come, and the warnings about what
// is not carried back. Nothing is written here but the error and warning
// lines; the merge writer turns the plan into the merged file.
#pragma once

#include <cstdint>
#include <string>

#include "design/design_state.h"
#include "base/options.h"
#include "base/report.h"
#include "merge/merge_plan.h"
#include "session/session_records.h"

struct MergeSettings {
  std::string session_file_name;
  bool profile_given = false;
  OutputProfile profile = OutputProfile::quorvane;
  // Plan in the caller's thread alone.
  bool one_thread = false;
  // Out: the profile the names mapped under.
  OutputProfile chosen = OutputProfile::quorvane;
};

// Fills the plan for carrying the session's routes back into the design as
// read. Prints the error for a name of the session that maps to nothing (or
// a resolution in no known unit) and returns 1; prints the warnings of moved
// components, pin swaps and figures that cannot be carried back. The design
// must be as the reader left it: no writer has run on it.
int16_t plan_merge(DesignState& design, const Session& session, MergeSettings& settings,
                   MergePlan& plan, Report& report);

// The quote character, besides the double quote, that a session file of a
// design file written under the profile uses: the apostrophe for the default
// profile, and the one to read with when the profile is not given.
char session_design_quote(bool profile_given, OutputProfile profile);
