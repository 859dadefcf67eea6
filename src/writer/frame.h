// The design file frame: the output stream with its list-wrapping state, the
// name quoting every section uses, and the writer that runs the sections.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "design/design_state.h"
#include "driver/options.h"
#include "driver/report.h"
#include "driver/text_out.h"

// The decimals of the file units "mil", which a design without a fileUnits
// entry is in.
constexpr int16_t default_resolution_decimals = 2;

struct DesignStream {
  TextOut out;
  OutputProfile profile = OutputProfile::quorvane;
  // Wrapping state of write_token_list.
  int16_t column = 0;
  int16_t indent = 0;
  // Holds the quoted form of the last name passed to quote_name.
  std::string quoted;
  // Decimals of a number under the basic profile: one per power of ten of
  // the resolution's steps per unit (resolution_decimals).
  int16_t decimals = default_resolution_decimals;
};

// Rewrites blanks (code 31) and apostrophes (code 30) in the stored name, for
// good, and gives the name, in apostrophes when it holds a parenthesis. Under
// the basic profile the stored name stays as it is and the name is given in
// its basic form (basic_profile.h). The view is valid until the next call.
std::string_view quote_name(DesignStream& stream, std::string& name);
// Flag 1: `text` is the list head; otherwise an item, wrapped past column 75.
void write_token_list(DesignStream& stream, int16_t first, std::string_view text);

// Writes the whole design file named in options.output_name.
int16_t write_design_file(const Options& options, DesignState& design, Report& report);
int16_t write_parser_section(DesignState& design, DesignStream& stream, Report& report,
                             const Options& options);
int16_t write_resolution_section(const DesignState& design, DesignStream& stream, Report& report);
// How many decimals one step of the resolution line takes in the design's
// file units (MIL 100: 2, MM 1000: 3, IN 100000: 5).
int16_t resolution_decimals(const DesignState& design);
