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

struct DesignStream {
  TextOut out;
  OutputProfile profile = OutputProfile::quorvane;
  // Wrapping state of write_token_list.
  int16_t column = 0;
  int16_t indent = 0;
  // Holds the quoted form of the last name passed to quote_name.
  std::string quoted;
  // The output form of the layer name the last shape was drawn on, and the
  // name it was formed from: shapes come in long runs on the same layer.
  bool layer_text_valid = false;
  int16_t layer_text_number = 0;
  std::string layer_text_source;
  std::string layer_text;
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
