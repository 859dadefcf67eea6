// The command line of a run. The input name must come first; the options are
// read in two passes: the first takes the log name (so that every later line,
// the banner included, can go to the log), the second the other option/name
// pairs, from a table. The usage and version words are looked for before
// either pass, and the usage text is made from the same table.
#include "driver/command_line.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/blank_separated.h"
#include "platform/platform.h"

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

// What an option word does.
enum class OptionAction { take_name, show_usage, show_version };

// One option of the command line, with its line of the usage text. Adding an
// option is adding a row. A row that takes a name is followed by that name
// on the command line; the usage and version rows take none.
struct NameOption {
  std::string_view word = {};  // compared exactly
  std::string_view what = {};  // for "# ERROR: <what> must follow <word> option."
  std::optional<std::string> Options::*field = nullptr;
  bool read_in_first_pass = false;  // the second pass only steps over its name
  bool strip = false;               // the name passes through strip_quotes
  NameCheck check = nullptr;        // or null
  std::string_view usage_name = {};  // the placeholder of the name in the usage text
  std::string_view usage = {};       // what the option does, for the usage text
  OptionAction action = OptionAction::take_name;
  std::string_view other_word = {};  // a second spelling of the same option
};

constexpr NameOption name_options[] = {
    {"-o", "output file name", &Options::output_name, false, true, nullptr, "FILE",
     "the design file to write (default: INPUT, extension dsn)"},
    {"-log", "log file name", &Options::log_name, true, true, nullptr, "FILE",
     "write every line of the run to FILE, not to the console"},
    {"-svg", "svg file name", &Options::svg_name, false, true, nullptr, "FILE",
     "also draw the translated board as an SVG picture"},
    {"-profile", "profile name", &Options::profile_name, false, false, check_profile, "NAME",
     "the form of the design file: quorvane (the default) or basic"},
    // Read with the log name, so that a log that would overwrite the session
    // file is refused before it is created.
    {"-session", "session file name", &Options::session_name, true, true, nullptr, "FILE",
     "carry the routes of the session FILE back into INPUT"},
    {.word = "-h",
     .usage = "print this text and exit",
     .action = OptionAction::show_usage,
     .other_word = "--help"},
    {.word = "--version",
     .usage = "print the version and exit",
     .action = OptionAction::show_version},
};

bool option_has_word(const NameOption& option, std::string_view word) {
  return option.word == word || (!option.other_word.empty() && option.other_word == word);
}

const NameOption* find_option(std::string_view word) {
  for (const NameOption& option : name_options)
    if (option_has_word(option, word)) return &option;
  return nullptr;
}

// The option that takes a name, or null for any other word.
const NameOption* find_name_option(std::string_view word) {
  const NameOption* option = find_option(word);
  if (option == nullptr || option->action != OptionAction::take_name) return nullptr;
  return option;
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

// The index of the first option word: an input name, when there is one,
// stands before it.
size_t first_option_index(const std::vector<std::string>& args) {
  return !args.empty() && (args[0].empty() || args[0][0] != '-') ? 1 : 0;
}

// How the option is written in the usage text: "-o FILE", "-h, --help".
std::string usage_words(const NameOption& option) {
  std::string words(option.word);
  if (!option.other_word.empty()) words.append(", ").append(option.other_word);
  if (!option.usage_name.empty()) words.append(" ").append(option.usage_name);
  return words;
}

// "[-o FILE]", "[-log FILE]", ... for the options that take a name.
std::vector<std::string> name_synopsis() {
  std::vector<std::string> pieces;
  for (const NameOption& option : name_options) {
    if (option.action != OptionAction::take_name) continue;
    std::string piece = "[";
    piece.append(option.word).append(" ").append(option.usage_name).append("]");
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// "-h", "|", "--help", "|", "--version" for the options that take none.
std::vector<std::string> information_synopsis() {
  std::vector<std::string> pieces;
  for (const NameOption& option : name_options) {
    if (option.action == OptionAction::take_name) continue;
    for (std::string_view word : {option.word, option.other_word}) {
      if (word.empty()) continue;
      if (!pieces.empty()) pieces.emplace_back("|");
      pieces.emplace_back(word);
    }
  }
  return pieces;
}

// The blank-separated words of a text.
std::vector<std::string> words_of(std::string_view text) {
  const std::vector<std::string_view> words = blank_separated(text);
  return std::vector<std::string>(words.begin(), words.end());
}

// Appends a line that begins with `lead` and goes on with the pieces, one
// blank apart, broken before a piece that would pass the usage width; the
// lines after the first begin with `indent` blanks.
void append_wrapped(std::string& text, const std::string& lead,
                    const std::vector<std::string>& pieces, size_t indent) {
  constexpr size_t usage_width = 79;
  std::string line = lead;
  bool line_has_piece = false;
  for (const std::string& piece : pieces) {
    if (line_has_piece && line.size() + 1 + piece.size() > usage_width) {
      text += line + "\n";
      line.assign(indent, ' ');
      line_has_piece = false;
    }
    if (line_has_piece) line += ' ';
    line += piece;
    line_has_piece = true;
  }
  text += line + "\n";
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

int16_t parse_command_line(Options& options, Report& report,
                           const std::vector<std::string>& args) {
  options.input_name.reset();
  options.output_name.reset();
  options.log_name.reset();
  options.svg_name.reset();
  options.profile_name.reset();
  options.session_name.reset();
  options.profile = OutputProfile::quorvane;

  const size_t first = first_option_index(args);
  if (first == 1) {
    std::string input = args[0];
    strip_quotes(input);
    options.input_name = input;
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

std::string usage_text() {
  const std::string usage_lead = "Usage: boardxlate ";
  std::vector<std::string> synopsis = name_synopsis();
  synopsis.insert(synopsis.begin(), "[INPUT]");
  std::string text;
  append_wrapped(text, usage_lead, synopsis, usage_lead.size());
  append_wrapped(text, "       boardxlate ", information_synopsis(), usage_lead.size());
  text += "Translates the ORVEX ASCII design file INPUT (asked for on the console when\n"
          "not given) into a QUORVANE design file.\n\nOptions:\n";
  size_t width = 0;
  for (const NameOption& option : name_options) width = std::max(width, usage_words(option).size());
  for (const NameOption& option : name_options) {
    std::string lead = "  " + usage_words(option);
    lead.resize(width + 4, ' ');
    append_wrapped(text, lead, words_of(option.usage), width + 4);
  }
  text +=
      "\nExit status:\n"
      "  0  the output file was written completely\n"
      "  1  anything else; the reason is printed as a \"# ERROR\" line\n"
      "\nManual: man boardxlate (man/boardxlate.1 in the source tree)\n";
  return text;
}

std::optional<std::string> requested_information(const std::vector<std::string>& args) {
  for (size_t i = first_option_index(args); i < args.size(); ++i) {
    const NameOption* option = find_option(args[i]);
    if (option == nullptr) continue;
    switch (option->action) {
      case OptionAction::take_name:
        ++i;  // its name is no option word, whatever it reads
        break;
      case OptionAction::show_usage:
        return usage_text();
      case OptionAction::show_version:
        return "boardxlate " BOARDXLATE_VERSION "\n";
    }
  }
  return std::nullopt;
}
