// What the command line asked for: the names of one run and its output form.
#pragma once

#include <optional>
#include <string>

enum class OutputProfile { quorvane, basic };

struct Options {
  std::optional<std::string> input_name;
  std::optional<std::string> output_name;
  std::optional<std::string> log_name;
  std::optional<std::string> svg_name;
  std::optional<std::string> profile_name;
  // Given: the run merges this session file into the input instead of
  // translating it.
  std::optional<std::string> session_name;
  OutputProfile profile = OutputProfile::quorvane;
  // Set: the run does all its work in one thread (the same bytes come out
  // either way). The program sets it when BOARDXLATE_THREADS is "1".
  bool one_thread = false;
};
