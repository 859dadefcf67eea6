// The main flow of a run: command line, prompt, output name, same-file
// checks, banner lines, reading, writing and the memory summary.
#include "driver/run.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/merge_mode.h"
#include "platform/platform.h"
#include "reader/frame.h"
#include "scan/read_failure.h"
#include "writer/frame.h"
#include "picture/picture.h"

namespace {

enum class ReplyResult { got_line, input_ended };

// One line of `input` without its line feed and a carriage return before it.
ReplyResult read_reply(std::FILE* input, std::string& reply) {
  reply.clear();
  int c = 0;
  bool any = false;
  while ((c = std::getc(input)) != EOF) {
    any = true;
    if (c == '\n') break;
    reply.push_back(static_cast<char>(c));
  }
  if (!any) return ReplyResult::input_ended;
  if (c == '\n' && !reply.empty() && reply.back() == '\r') reply.pop_back();
  return ReplyResult::got_line;
}

// Asks for the input name until a non-empty reply comes. 1 when the input
// ends first.
int16_t prompt_for_input_name(Run& run, std::FILE* input) {
  std::string reply;
  while (true) {
    report_text(run.report, "> Enter full name of the ORVEX ASCII file: ");
    if (input == nullptr || read_reply(input, reply) == ReplyResult::input_ended) {
      report_text(run.report, "\n# ERROR: no input file name given.\n");
      return 1;
    }
    if (!reply.empty()) break;
  }
  strip_quotes(reply);
  run.options.input_name = reply;
  return 0;
}

bool same_name_or_file(const std::string& a, const std::string& b) {
  return a == b || same_existing_file(a, b);
}

// The design file must not overwrite the input, nor the log one of the two.
int16_t check_distinct_files(Run& run) {
  const Options& options = run.options;
  if (same_name_or_file(*options.input_name, *options.output_name)) {
    report_text(run.report, "#\n# ERROR: Input and output files have same names.\n");
    return 1;
  }
  if (options.log_name.has_value()) {
    if (same_name_or_file(*options.log_name, *options.output_name)) {
      report_text(run.report, "#\n# ERROR: Log and output files have same names.\n");
      return 1;
    }
    // Only a prompted input name can meet the log here: a given one was
    // checked before the log was created.
    if (same_name_or_file(*options.log_name, *options.input_name)) {
      report_text(run.report, "#\n# ERROR: Log and input files have same names.\n");
      return 1;
    }
  }
  return 0;
}

void report_summary(Run& run, uint32_t free_at_start) {
  report_text(run.report, "#\n# ORVEX ASCII file " + *run.options.input_name + " \n");
  report_text(run.report, "# will be translated to QUORVANE Design File format.\n");
  report_text(run.report, "# The QUORVANE design file will be named " +
                              *run.options.output_name + "\n");
  report_text(run.report, "#\n# " + std::to_string(free_at_start) + " bytes free.\n");
}

// The picture, once the design file is complete. It never replaces the
// input, the design file or the log.
int16_t write_picture_of_run(Run& run) {
  const Options& options = run.options;
  const std::string& picture = *options.svg_name;
  if (same_name_or_file(picture, *options.input_name) ||
      same_name_or_file(picture, *options.output_name) ||
      (options.log_name.has_value() && same_name_or_file(picture, *options.log_name))) {
    report_text(run.report, "# ERROR: cannot write picture " + picture + ".\n");
    return 1;
  }
  return write_picture(options, run.design, run.report);
}

int translate(Run& run, const std::vector<std::string>& args, std::FILE* input) {
  const uint32_t free_at_start = available_memory();

  // The usage and version words answer before the banner and before any
  // file is opened.
  if (const std::optional<std::string> information = requested_information(args)) {
    report_text(run.report, *information);
    return 0;
  }
  if (parse_command_line(run.options, run.report, args) != 0) return 1;
  run.tokens.may_read_beside = !run.options.one_thread;
  if (!run.options.input_name.has_value() && prompt_for_input_name(run, input) != 0) return 1;
  if (run.options.session_name.has_value()) return merge_session(run, free_at_start);
  if (!run.options.output_name.has_value()) {
    std::string output = *run.options.input_name;
    replace_extension(output, "dsn");
    run.options.output_name = output;
  }
  if (check_distinct_files(run) != 0) return 1;
  report_summary(run, free_at_start);

  // Basic routers do not read quarter arcs.
  run.design.arcs_as_paths = run.options.profile == OutputProfile::basic;
  if (read_design_file(*run.options.input_name, run.tokens, run.design, run.report) != 0) {
    report_read_failure(run.report, run.tokens, *run.options.input_name);
    report_message(run.report, msg_reading_aborted,
                   {run.tokens.current_file_name, std::to_string(run.tokens.line_number)});
    return 1;
  }
  if (write_design_file(run.options, run.design, run.report) != 0) return 1;
  if (run.options.svg_name.has_value() && write_picture_of_run(run) != 0) return 1;

  const uint32_t free_at_end = available_memory();
  const uint32_t used = free_at_start > free_at_end ? free_at_start - free_at_end : 0;
  report_text(run.report, "# " + std::to_string(used) + " bytes used.\n");
  return 0;
}

}  // namespace

int run_translator(Run& run, int argc, char** argv, std::FILE* input_stream) {
  int status = 1;
  try {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    status = translate(run, args, input_stream);
  } catch (const std::bad_alloc&) {
    // A shortage deep inside a container: the size asked for is not known.
    report_memory_shortage(run.report, 0);
    status = 1;
  }
  if (run.report.log_open) run.report.log.close();
  run.report.console.flush();
  return status;
}
