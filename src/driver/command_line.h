// The command line of a run: the input name first, then option/name pairs
// ("-o" output, "-log" log file, "-profile" output profile), and the small
// name edits the driver makes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "driver/report.h"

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
