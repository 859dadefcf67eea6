// The command line of a run: the input name first, then option/name pairs
// ("-o" output, "-log" log file, "-profile" output profile), the usage and
// version words, and the small name edits the driver makes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/options.h"
#include "base/report.h"

// Cuts the name down to its first run of characters that are not double
// quotes. An empty name, or one made only of double quotes, stays as it is.
void strip_quotes(std::string& name);

// Cuts the name at its extension point, if it has one outside the directory
// part ("\" and "/" separate directories), and appends "." and `extension`.
void replace_extension(std::string& name, std::string_view extension);

// Reads the arguments after the program name into `options`, opens the log
// file (switching the report stream to it) and prints the banner. 0 when the
// line is accepted; 1 when it is rejected, the message already printed.
int16_t parse_command_line(Options& options, Report& report,
                           const std::vector<std::string>& args);

// The text that "-h" or "--help" (the usage text) or "--version" asks for,
// when one of them stands where an option word stands (not as the name after
// an option that takes one); the first such word counts. Nothing when the
// command line holds none. Nothing else of the command line is checked.
std::optional<std::string> requested_information(const std::vector<std::string>& args);

// The synopsis, one line per option, the exit statuses and where the manual
// is, all from the option table the parser reads.
std::string usage_text();
