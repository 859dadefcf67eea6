// The command line of a run. The input name must come first; the options are
// read in two passes: the first takes the log name (so that every later line,
// the banner included, can go to the log), the second the other option/name
// pairs, from a table.
#include "driver/command_line.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

// Checks a name just taken into Options; 0 accepts it, 1 rejects it with the
// message already printed.
using NameCheck = int16_t (*)(Options&, Report&);

// The output profiles by their exact names.
struct ProfileName {
  std::string_view name;
  OutputProfile profile;
};

constexpr ProfileName profile_names[] = {
    {"quorvane", OutputProfile::quorvane},
    {"basic", OutputProfile::basic},
};

int16_t check_profile(Options& options, Report& report) {
  for (const ProfileName& row : profile_names)
    if (row.name == *options.profile_name) {
      options.profile = row.profile;
      return 0;
    }
  report_text(report, "# ERROR: unknown profile " + *options.profile_name + ".\n");
  return 1;
}

// One option followed by a name. Adding an option is adding a row.
struct NameOption {
  std::string_view word;     // compared exactly
  std::string_view what;     // for "# ERROR: <what> must follow <word> option."
  std::optional<std::string> Options::*field;
  bool read_in_first_pass;   // the second pass only steps over its name
  bool strip;                // the name passes through strip_quotes
  NameCheck check;           // or null
};

constexpr NameOption name_options[] = {
    {"-o", "output file name", &Options::output_name, false, true, nullptr},
    {"-log", "log file name", &Options::log_name, true, true, nullptr},
    {"-svg", "svg file name", &Options::svg_name, false, true, nullptr},
    {"-profile", "profile name", &Options::profile_name, false, false, check_profile},
    // Read with the log name, so that a log that would overwrite the session
    // file is refused before it is created.
    {"-session", "session file name", &Options::session_name, true, true, nullptr},
};

const NameOption* find_name_option(std::string_view word) {
  for (const NameOption& option : name_options)
    if (option.word == word) return &option;
  return nullptr;
}

std::string missing_name_message(const NameOption& option) {
  return "# ERROR: " + std::string(option.what) + " must follow " + std::string(option.word) +
         " option.\n";
}

std::string repeated_option_message(const NameOption& option) {
  return "# ERROR: " + std::string(option.word) + " option specified more than once.\n";
}

std::string taken_name(const NameOption& option, const std::string& argument) {
  std::string name = argument;
  if (option.strip) strip_quotes(name);
  return name;
}

// First pass: the log name. Every other argument is stepped over singly, so
// the name after "-o" is looked at too.
int16_t read_first_pass(Options& options, Report& report, const std::vector<std::string>& args,
                        size_t first) {
  for (size_t i = first; i < args.size(); ++i) {
    const NameOption* option = find_name_option(args[i]);
    if (option == nullptr || !option->read_in_first_pass) continue;
    std::optional<std::string>& field = options.*(option->field);
    if (i + 1 >= args.size()) {
      report_text(report, missing_name_message(*option));
      return 1;
    }
    if (field.has_value()) {
      report_text(report, repeated_option_message(*option));
      return 1;
    }
    field = taken_name(*option, args[i + 1]);
    ++i;
  }
  return 0;
}

bool names_same_file(const std::string& a, const std::string& b) {
  return a == b || same_existing_file(a, b);
}

// Opens the log. A log that cannot be created is dropped without a word.
void open_log(Options& options, Report& report) {
  if (!options.log_name.has_value() || options.log_name->empty()) return;
  if (report.log.open_file(*options.log_name)) {
    report.log_open = true;
  } else {
    options.log_name.reset();
  }
}

// Second pass: option/name pairs, two by two.
int16_t read_second_pass(Options& options, Report& report, const std::vector<std::string>& args,
                         size_t first) {
  for (size_t i = first; i < args.size(); i += 2) {
    const NameOption* option = find_name_option(args[i]);
    if (option == nullptr) {
      report_text(report, "# ERROR: unrecognized option " + args[i] + ".\n");
      return 1;
    }
    // The first pass has taken this pair already; its word may stand last
    // here when the first pass read it as the name of another "-log".
    if (option->read_in_first_pass) continue;
    if (i + 1 >= args.size()) {
      report_text(report, missing_name_message(*option));
      return 1;
    }
    std::optional<std::string>& field = options.*(option->field);
    if (field.has_value()) {
      report_text(report, repeated_option_message(*option));
      return 1;
    }
    field = taken_name(*option, args[i + 1]);
    if (option->check != nullptr && option->check(options, report) != 0) return 1;
  }
  return 0;
}

}  // namespace

void strip_quotes(std::string& name) {
  size_t start = name.find_first_not_of('"');
  if (start == std::string::npos) return;  // empty, or only double quotes
  size_t end = name.find('"', start);
  if (end == std::string::npos) end = name.size();
  name = name.substr(start, end - start);
}

void replace_extension(std::string& name, std::string_view extension) {
  size_t dot = name.rfind('.');
  size_t separator = name.find_last_of("\\/");
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
    name.resize(dot);
  name.push_back('.');
  name.append(extension);
}

bool same_existing_file(const std::string& a, const std::string& b) {
  std::error_code error;
  bool same = std::filesystem::equivalent(a, b, error);
  return !error && same;
}

int16_t parse_command_line(Options& options, Report& report,
                           const std::vector<std::string>& args) {
  options.input_name.reset();
  options.output_name.reset();
  options.log_name.reset();
  options.svg_name.reset();
  options.profile_name.reset();
  options.session_name.reset();
  options.profile = OutputProfile::quorvane;

  size_t first = 0;
  if (!args.empty() && (args[0].empty() || args[0][0] != '-')) {
    std::string input = args[0];
    strip_quotes(input);
    options.input_name = input;
    first = 1;
  }

  if (read_first_pass(options, report, args, first) != 0) return 1;

  // A log that would overwrite the input is refused before it is created.
  if (options.log_name.has_value() && !options.log_name->empty() &&
      options.input_name.has_value() && names_same_file(*options.log_name, *options.input_name)) {
    report_text(report, "# ERROR: Log and input files have same names.\n");
    return 1;
  }
  if (options.log_name.has_value() && !options.log_name->empty() &&
      options.session_name.has_value() &&
      names_same_file(*options.log_name, *options.session_name)) {
    report_text(report, "# ERROR: Log and session files have same names.\n");
    return 1;
  }
  open_log(options, report);

  report_text(report, "#\n# ORVEX to Quorvane interface translator v2.1.\n");
  return read_second_pass(options, report, args, first);
}
