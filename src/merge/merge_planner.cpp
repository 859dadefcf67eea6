// The merge planner: maps the session's names back to the design under the
// profile they were written in, converts its numbers, finds which routed
// items of the design the session still holds, and lists the entries for
// the session's copper that no kept item already stands for.
#include "merge/merge_planner.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "merge/merge_copper.h"
#include "merge/merge_names.h"
#include "merge/merge_numbers.h"
#include "merge/merge_placement.h"
#include "merge/side_by_side.h"
#include "scan/numbers.h"
#include "session/session_reader.h"

namespace {

void report_name_failure(Report& report, const std::string& file_name, const UnmappedName& name) {
  std::string reason(name.what);
  reason += " \"";
  reason += name.text;
  reason += "\" is not a ";
  reason += name.what;
  reason += " of the design";
  report_session_failure(report, file_name, name.place, reason);
}

// A name that maps under neither profile, else the first that fails under
// the basic one: the error names what is most likely foreign.
const UnmappedName& name_to_blame(const std::vector<UnmappedName>& basic,
                                  const std::vector<UnmappedName>& quorvane) {
  for (const UnmappedName& name : basic)
    for (const UnmappedName& other : quorvane)
      if (name.place.line == other.place.line && name.place.column == other.place.column &&
          name.what == other.what)
        return name;
  return basic.front();
}

// The components the router moved, found under the names of one profile
// beside the check of the first names built; of use when those names are
// the ones chosen and the placement's resolution is a length.
struct MovedGuess {
  bool made = false;
  OutputProfile profile = OutputProfile::quorvane;
  std::vector<const CompInst*> moved;
};

void guess_moves(const DesignState& design, const Session& session, const MergeNames& names,
                 MovedGuess& guess) {
  guess.profile = names.profile;
  SessionScale scale;
  if (!session.components.empty() &&
      make_session_scale(session.placement_resolution, effective_file_units(design), scale) != 0)
    return;
  guess.moved = moved_components(design, session, names, scale);
  guess.made = true;
}

// The session's names that map to nothing, while the moved components are
// found beside.
std::vector<UnmappedName> check_names(const DesignState& design, const Session& session,
                                      const MergeNames& names, bool one_thread,
                                      MovedGuess& guess) {
  std::vector<UnmappedName> unmapped;
  run_side_by_side(
      one_thread, [&] { unmapped = unmapped_names(session, names); },
      [&] { guess_moves(design, session, names, guess); });
  return unmapped;
}

// The names under the given profile, or under the one chosen: every name of
// the session maps, basic when both do. 1 after the error.
int16_t choose_names(DesignState& design, const Session& session, MergeSettings& settings,
                     MergeNames& names, MovedGuess& guess, Report& report) {
  if (settings.profile_given) {
    build_merge_names(design, settings.profile, names, settings.one_thread);
    const std::vector<UnmappedName> unmapped =
        check_names(design, session, names, settings.one_thread, guess);
    if (!unmapped.empty()) {
      report_name_failure(report, settings.session_file_name, unmapped.front());
      return 1;
    }
    settings.chosen = settings.profile;
    return 0;
  }
  build_merge_names(design, OutputProfile::basic, names, settings.one_thread);
  const std::vector<UnmappedName> basic =
      check_names(design, session, names, settings.one_thread, guess);
  if (basic.empty()) {
    settings.chosen = OutputProfile::basic;
    return 0;
  }
  build_merge_names(design, OutputProfile::quorvane, names, settings.one_thread);
  const std::vector<UnmappedName> quorvane = unmapped_names(session, names);
  if (quorvane.empty()) {
    settings.chosen = OutputProfile::quorvane;
    return 0;
  }
  report_name_failure(report, settings.session_file_name, name_to_blame(basic, quorvane));
  return 1;
}

int16_t make_scale(const SessionResolution& resolution, const DesignState& design,
                   const MergeSettings& settings, SessionScale& scale, Report& report) {
  if (make_session_scale(resolution, effective_file_units(design), scale) == 0) return 0;
  report_text(report, "# ERROR: " + settings.session_file_name + ": the resolution \"" +
                          resolution.unit + "\" is no length unit with a positive step count.\n");
  return 1;
}

}  // namespace

char session_design_quote(bool profile_given, OutputProfile profile) {
  return profile_given && profile == OutputProfile::basic ? '"' : '\'';
}

int16_t plan_merge(DesignState& design, const Session& session, MergeSettings& settings,
                   MergePlan& plan, Report& report) {
  plan = MergePlan{};
  MergeNames names;
  MovedGuess guess;
  if (choose_names(design, session, settings, names, guess, report) != 0) return 1;
  SessionScale placement;
  SessionScale routes;
  if (!session.components.empty() &&
      make_scale(session.placement_resolution, design, settings, placement, report) != 0)
    return 1;
  if (make_scale(session.routes_resolution, design, settings, routes, report) != 0) return 1;
  if (guess.made && guess.profile == names.profile) {
    warn_of_moves(guess.moved, session.pin_swaps, report);
  } else {
    warn_of_placement(design, session, names, placement, report);
  }
  plan_copper(design, session, names, routes, settings.session_file_name, settings.one_thread,
              plan, report);
  set_aside(plan, std::move(names));
  set_aside(plan, std::move(guess.moved));
  return 0;
}
