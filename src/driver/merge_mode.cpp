// The flow of a merge run. Every refusal comes before anything is written;
// the design is read with the byte places of its copper while the session is
// read beside it (its lines held back and given out after the design's, where
// a reading one after the other puts them), the session is planned against
// the design, and the merged file is written through a temporary file and
// read back before it replaces the output.
#include "driver/merge_mode.h"

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "platform/platform.h"
#include "merge/merge_planner.h"
#include "merge/merged_output.h"
#include "merge/side_by_side.h"
#include "reader/frame.h"
#include "scan/read_failure.h"
#include "session/session_reader.h"

namespace {

bool same_name_or_file(const std::string& a, const std::string& b) {
  return a == b || same_existing_file(a, b);
}

// Two files of the run that must differ, and the message when they do not.
struct DistinctPair {
  std::optional<std::string> Options::*first;
  std::optional<std::string> Options::*second;
  const char* message;
};

constexpr DistinctPair distinct_pairs[] = {
    {&Options::output_name, &Options::input_name, "Input and output files have same names"},
    {&Options::output_name, &Options::session_name, "Session and output files have same names"},
    {&Options::log_name, &Options::output_name, "Log and output files have same names"},
    {&Options::log_name, &Options::input_name, "Log and input files have same names"},
    {&Options::log_name, &Options::session_name, "Log and session files have same names"},
    {&Options::svg_name, &Options::input_name, "Picture and input files have same names"},
    {&Options::svg_name, &Options::session_name, "Picture and session files have same names"},
    {&Options::svg_name, &Options::output_name, "Picture and output files have same names"},
    {&Options::svg_name, &Options::log_name, "Picture and log files have same names"},
};

int16_t check_distinct_files(Run& run) {
  const Options& options = run.options;
  for (const DistinctPair& pair : distinct_pairs) {
    const std::optional<std::string>& first = options.*(pair.first);
    const std::optional<std::string>& second = options.*(pair.second);
    if (!first.has_value() || !second.has_value() || first->empty()) continue;
    if (same_name_or_file(*first, *second)) {
      report_text(run.report, "#\n# ERROR: " + std::string(pair.message) + ".\n");
      return 1;
    }
  }
  return 0;
}

void report_banner(Run& run, uint32_t free_at_start) {
  const Options& options = run.options;
  report_text(run.report, "#\n# ORVEX ASCII file " + *options.input_name + " \n");
  report_text(run.report,
              "# will be merged with QUORVANE session file " + *options.session_name + ".\n");
  report_text(run.report,
              "# The routed ORVEX ASCII file will be named " + *options.output_name + "\n");
  report_text(run.report, "#\n# " + std::to_string(free_at_start) + " bytes free.\n");
}

// A report whose text is held back in a temporary file and can be passed on
// to the run's report later, or dropped.
struct HeldReport {
  Report report;
  std::FILE* file = std::tmpfile();
  HeldReport() { report.console.attach(file); }
  ~HeldReport() {
    if (file != nullptr) std::fclose(file);
  }
  HeldReport(const HeldReport&) = delete;
  HeldReport& operator=(const HeldReport&) = delete;

  void pass_on(Report& to) {
    report.console.flush();
    if (file == nullptr) return;
    std::string text;
    std::rewind(file);
    char block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    report_text(to, text);
  }
};

// A fresh design, to be read with arcs as the design file of `profile`
// writes them, and with the byte places of its copper when `with_places`.
std::unique_ptr<DesignState> new_design(Report& report, OutputProfile profile, bool with_places) {
  auto design = std::make_unique<DesignState>();
  design->report = &report;
  design->places.wanted = with_places;
  design->arcs_as_paths = profile == OutputProfile::basic;
  return design;
}

struct Merge {
  explicit Merge(Run& of) : run(of) {}
  Run& run;
  Session session;
  MergeSettings settings;
  MergePlan plan;
  // The design as planned against: the run's own, or a second reading when
  // the profile found asks for arcs read the other way.
  DesignState* design = nullptr;
  std::unique_ptr<DesignState> reread;
};

OutputProfile reading_profile(const Options& options) {
  // Without -profile, the design is read as for the basic profile first: the
  // one the merge takes when the session's names map under both.
  return options.profile_name.has_value() ? options.profile : OutputProfile::basic;
}

// The two lines of a design that does not read: where and why, then the
// reading-aborted message.
void report_design_failure(Report& report, const TokenReader& tokens, const std::string& name) {
  report_read_failure(report, tokens, name);
  report_message(report, msg_reading_aborted,
                 {tokens.current_file_name, std::to_string(tokens.line_number)});
}

int16_t read_design(Run& run) {
  run.design.places.wanted = true;
  run.design.arcs_as_paths = reading_profile(run.options) == OutputProfile::basic;
  if (read_design_file(*run.options.input_name, run.tokens, run.design, run.report) == 0) return 0;
  report_design_failure(run.report, run.tokens, *run.options.input_name);
  return 1;
}

// The reading of the session file, done beside the reading of the design:
// its lines go to a held report, a memory shortage is kept to be raised in
// the run's own thread.
struct SessionReading {
  std::string file_name;
  char quote = 0;
  Session* session = nullptr;
  HeldReport held;
  int16_t status = 0;
  bool memory_ran_out = false;
  SideWork work;

  SessionReading() = default;
  SessionReading(const SessionReading&) = delete;
  SessionReading& operator=(const SessionReading&) = delete;
  // A run cut short while the reading goes on waits for it.
  ~SessionReading() {
    if (work.run != nullptr) wait_for_side_work(work);
  }
};

void read_held_session(void* record) {
  SessionReading& reading = *static_cast<SessionReading*>(record);
  try {
    reading.status =
        read_session_file(reading.file_name, reading.quote, *reading.session, reading.held.report);
  } catch (const std::bad_alloc&) {
    reading.memory_ran_out = true;
  }
}

// Starts reading the session beside the caller. In a run kept to one thread,
// or without a file to hold its lines, it is not started: read_session then
// reads it in the run's thread.
void start_session_reading(Merge& merge, SessionReading& reading) {
  if (merge.run.options.one_thread || reading.held.file == nullptr) return;
  reading.file_name = *merge.run.options.session_name;
  reading.quote = session_design_quote(merge.settings.profile_given, merge.settings.profile);
  reading.session = &merge.session;
  reading.work.run = read_held_session;
  reading.work.data = &reading;
  start_side_work(reading.work);
}

int16_t read_session(Merge& merge, SessionReading& reading) {
  const Options& options = merge.run.options;
  report_text(merge.run.report, "#\n# Reading session file " + *options.session_name + ".\n");
  if (reading.work.run == nullptr) {
    const char quote = session_design_quote(merge.settings.profile_given, merge.settings.profile);
    return read_session_file(*options.session_name, quote, merge.session, merge.run.report);
  }
  wait_for_side_work(reading.work);
  reading.held.pass_on(merge.run.report);
  if (reading.memory_ran_out) throw std::bad_alloc();
  return reading.status;
}

// With the profile given, one plan. Without it, the plan's lines are held
// back until it is known whether the design was read right for the profile
// found; if not, it is read again and planned under that profile.
int16_t plan(Merge& merge) {
  Report& report = merge.run.report;
  merge.design = &merge.run.design;
  if (merge.settings.profile_given)
    return plan_merge(*merge.design, merge.session, merge.settings, merge.plan, report);
  HeldReport held;
  const int16_t status =
      plan_merge(*merge.design, merge.session, merge.settings, merge.plan, held.report);
  if (status != 0 || merge.settings.chosen == reading_profile(merge.run.options)) {
    held.pass_on(report);
    return status;
  }
  merge.reread = new_design(report, merge.settings.chosen, true);
  Report silent;
  silent.console.attach(nullptr);
  TokenReader tokens;
  tokens.may_read_beside = !merge.run.options.one_thread;
  if (read_design_file(*merge.run.options.input_name, tokens, *merge.reread, silent) != 0) {
    report_design_failure(report, tokens, *merge.run.options.input_name);
    return 1;
  }
  merge.design = merge.reread.get();
  merge.plan = MergePlan{};
  merge.settings.profile_given = true;
  merge.settings.profile = merge.settings.chosen;
  return plan_merge(*merge.design, merge.session, merge.settings, merge.plan, report);
}

int16_t write_and_draw(Merge& merge) {
  Run& run = merge.run;
  const Options& options = run.options;
  run.merged = new_design(run.report, merge.settings.chosen, false);
  DesignState& merged = *run.merged;
  if (write_merged_file(*options.input_name, *options.output_name, *merge.design, merge.plan,
                        merged, run.report, !options.one_thread) != 0)
    return 1;
  report_text(run.report, merge_summary_line(merge.plan.counts));
  report_text(run.report, "#\n# The routes of " + *options.session_name + " are merged.\n");
  report_text(run.report, "# The routed ORVEX ASCII file is " + *options.output_name + ".\n#\n");
  if (options.svg_name.has_value() &&
      draw_merged_design(options, merge.settings.chosen, merged, run.report) != 0)
    return 1;
  return 0;
}

// The plan holds all the merge needs of the session; the session's records
// and the planner's leftovers go while the merged file is spliced, before it
// is read back into a second design. In one thread they go first.
int16_t write_freeing_beside(Merge& merge) {
  std::vector<std::shared_ptr<void>> leftovers = std::move(merge.plan.leftovers);
  merge.plan.leftovers.clear();
  leftovers.push_back(std::make_shared<Session>(std::move(merge.session)));
  merge.session = Session{};
  if (merge.run.options.one_thread) {
    leftovers.clear();
    return write_and_draw(merge);
  }
  int16_t status = 1;
  run_side_by_side(
      false, [&] { status = write_and_draw(merge); }, [&] { leftovers.clear(); });
  return status;
}

}  // namespace

std::string routed_name(const std::string& input_name) {
  std::string name = input_name;
  const size_t dot = name.rfind('.');
  const size_t separator = name.find_last_of("\\/");
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
    name.insert(dot, "_routed");
  } else {
    name.append("_routed");
  }
  return name;
}

int merge_session(Run& run, uint32_t free_at_start) {
  Options& options = run.options;
  if (options.session_name->empty()) {
    report_text(run.report, "# ERROR: session file name must follow -session option.\n");
    return 1;
  }
  if (!options.output_name.has_value()) options.output_name = routed_name(*options.input_name);
  if (check_distinct_files(run) != 0) return 1;
  report_banner(run, free_at_start);

  Merge merge(run);
  merge.settings.session_file_name = *options.session_name;
  merge.settings.profile_given = options.profile_name.has_value();
  merge.settings.profile = options.profile;
  merge.settings.one_thread = options.one_thread;
  SessionReading reading;
  start_session_reading(merge, reading);
  if (read_design(run) != 0) return 1;
  if (read_session(merge, reading) != 0) return 1;
  if (plan(merge) != 0) return 1;
  if (write_freeing_beside(merge) != 0) return 1;

  const uint32_t free_at_end = available_memory();
  const uint32_t used = free_at_start > free_at_end ? free_at_start - free_at_end : 0;
  report_text(run.report, "# " + std::to_string(used) + " bytes used.\n");
  return 0;
}
