// Stand-in planner until the real one lands: carries nothing.
#include "merge/merge_planner.h"

int16_t plan_merge(const DesignState&, const Session&, MergeSettings& settings, MergePlan&,
                   Report&) {
  settings.chosen = settings.profile_given ? settings.profile : OutputProfile::basic;
  return 0;
}

char session_design_quote(bool profile_given, OutputProfile profile) {
  return profile_given && profile == OutputProfile::quorvane ? '\'' : '"';
}
